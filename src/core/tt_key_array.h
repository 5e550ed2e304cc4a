#pragma once
// Keyed tables: records that carry their own key, kept in insertion order in a storage
// array and reached through a sorted index of storage positions. Adding a record moves
// only int index entries; a record stays at its storage position (its address changes
// only when the storage grows, so a reference from GetAt does not survive an Add).
//
// Naming the key member. A record names the member that holds its key with a static
// function returning a pointer to that member:
//
//   struct COneFile {
//     std::string m_strName;
//     ...
//     static constexpr auto KeyMember() { return &COneFile::m_strName; }
//   };
//
// A record type that cannot be changed specialises TTKeyMember instead. The function
// body is read only when the table uses it, so a record may hold tables of its own kind
// (a folder holding TTStrKeyArray<CFolder> of its sub-folders).
//
// The key member is set when the record enters the table; callers change records in
// place through GetAt, but never their key.
#include <string>
#include <string_view>

#include "core/text.h"
#include "core/tt_array.h"
#include "core/tt_sort_array.h"

namespace ostrivane {

template <class TYPE>
struct TTKeyMember {
  static constexpr auto Get() { return TYPE::KeyMember(); }
};

template <class KEY, class ARG_KEY, class TYPE, class ARG_TYPE = const TYPE&>
class TTKeyArray : public TTSortBase<KEY, ARG_KEY> {
 public:
  TTKeyArray() = default;
  TTKeyArray(const TTKeyArray& src) : TTSortBase<KEY, ARG_KEY>() { Assign(src); }
  TTKeyArray(TTKeyArray&& src) noexcept = default;
  // Afterwards the storage holds copies of the source's records in key order and
  // index[i] == i.
  TTKeyArray& operator=(const TTKeyArray& src) {
    if (this != &src) Assign(src);
    return *this;
  }
  TTKeyArray& operator=(TTKeyArray&& src) noexcept = default;
  ~TTKeyArray() override = default;

  int GetCount() const override { return m_arIndex.GetSize(); }
  ARG_KEY GetKeyAt(int nIndex) const override { return KeyOf(GetAt(nIndex)); }  // throw std::invalid_argument

  // Record at sorted position nIndex; GetAt(0) to GetAt(GetCount() - 1) walks the
  // table in key order.
  TYPE& GetAt(int nIndex) { return m_arData.GetAt(m_arIndex.GetAt(nIndex)); }  // throw std::invalid_argument
  const TYPE& GetAt(int nIndex) const { return m_arData.GetAt(m_arIndex.GetAt(nIndex)); }  // throw std::invalid_argument

  // Record with this key, or null: the counterpart lookup of the scan.
  TYPE* Lookup(ARG_KEY key) {
    const int nPos = this->Find(key);
    return nPos < 0 ? nullptr : &GetAt(nPos);
  }
  const TYPE* Lookup(ARG_KEY key) const {
    const int nPos = this->Find(key);
    return nPos < 0 ? nullptr : &GetAt(nPos);
  }

  // Sorted position of the record with this key. An existing record is left exactly as
  // it was; otherwise a default-constructed record with this key is appended to the
  // storage. *pbFound (may be null) tells which.
  int Add(ARG_KEY key, bool* pbFound = nullptr) {
    bool bFound = false;
    const int nPos = this->Find(key, true, &bFound);
    if (pbFound) *pbFound = bFound;
    if (bFound) return nPos;
    const int nStore = m_arData.GetSize();
    m_arData.SetSize(nStore + 1);
    m_arData.GetAt(nStore).*TTKeyMember<TYPE>::Get() = key;
    try {
      m_arIndex.InsertAt(nPos, nStore);
    } catch (...) {
      m_arData.SetSize(nStore);  // no record without an index entry
      throw;
    }
    return nPos;
  }

  // Destroys every record and releases both buffers; the grow steps stay.
  void RemoveAll() {
    m_arData.RemoveAll();
    m_arIndex.RemoveAll();
  }

  void SetGrowBy(int nGrowBy) {  // throw std::invalid_argument
    m_arData.SetGrowBy(nGrowBy);
    m_arIndex.SetGrowBy(nGrowBy);
  }
  int GetGrowBy() const { return m_arIndex.GetGrowBy(); }

 private:
  static ARG_KEY KeyOf(const TYPE& record) { return record.*TTKeyMember<TYPE>::Get(); }

  void Assign(const TTKeyArray& src) {
    RemoveAll();
    SetGrowBy(src.m_arIndex.GetGrowBy());
    const int n = src.GetCount();
    m_arData.Reserve(n);
    m_arIndex.Reserve(n);
    for (int i = 0; i < n; ++i) {
      m_arData.Add(src.GetAt(i));
      m_arIndex.Add(i);
    }
  }

  TTArray<TYPE, ARG_TYPE> m_arData;  // records in the order they were added
  TTArray<int, int> m_arIndex;       // entry i: storage position of the i-th key
};

// Record table keyed by a string member, ordered by the comparison COMPARE.
template <class TYPE, int (*COMPARE)(std::string_view, std::string_view), class ARG_TYPE = const TYPE&>
class TTStrKeyArrayT : public TTKeyArray<std::string, std::string_view, TYPE, ARG_TYPE> {
 public:
  int Compare(std::string_view a, std::string_view b) const override { return COMPARE(a, b); }
};

// Keys of user texts (result logs, plug-ins): A-Z folded, every other byte by value.
template <class TYPE, class ARG_TYPE = const TYPE&>
using TTStrKeyArrayI = TTStrKeyArrayT<TYPE, CompareNoCase, ARG_TYPE>;
// File and folder names: byte for byte, as the file system compares them.
template <class TYPE, class ARG_TYPE = const TYPE&>
using TTStrKeyArray = TTStrKeyArrayT<TYPE, CompareExact, ARG_TYPE>;

}  // namespace ostrivane
