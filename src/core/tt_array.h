#pragma once
// TTArray: the growable array of values under every list of the program (the copy list,
// masks, histories, and the storage and index of the keyed tables).
//
// Indexes and sizes are int. Every indexed access is range-checked and a bad index
// raises std::invalid_argument; no container catches it. Exhausted memory raises
// std::bad_alloc.
//
// Growth is explicit rather than left to the vector: with grow step 0 the capacity
// grows by one eighth of the current size (at least 4, at most 1024 elements), with a
// non-zero step by that step, and never to less than the size requested. The folder
// scan sets step 100 on its tables so that big folders do not reallocate per entry.
#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

namespace ostrivane {

[[noreturn]] inline void ThrowInvalidIndex() {  // throw std::invalid_argument
  throw std::invalid_argument("container index out of range");
}

template <class TYPE, class ARG_TYPE = const TYPE&>
class TTArray {
 public:
  using iterator = typename std::vector<TYPE>::iterator;
  using const_iterator = typename std::vector<TYPE>::const_iterator;

  TTArray() = default;
  TTArray(const TTArray& src) { Assign(src); }
  TTArray(TTArray&& src) noexcept = default;
  TTArray& operator=(const TTArray& src) {
    if (this != &src) Assign(src);
    return *this;
  }
  TTArray& operator=(TTArray&& src) noexcept = default;
  ~TTArray() = default;

  int GetSize() const { return static_cast<int>(m_data.size()); }
  int GetCount() const { return GetSize(); }
  bool IsEmpty() const { return m_data.empty(); }
  int GetUpperBound() const { return GetSize() - 1; }
  int GetCapacity() const { return static_cast<int>(m_data.capacity()); }
  int GetGrowBy() const { return m_nGrowBy; }
  void SetGrowBy(int nGrowBy) {  // throw std::invalid_argument
    if (nGrowBy < 0) ThrowInvalidIndex();
    m_nGrowBy = nGrowBy;
  }

  // New elements are default-constructed, removed ones destroyed. Size 0 releases the
  // buffer; nGrowBy -1 keeps the grow step.
  void SetSize(int nNewSize, int nGrowBy = -1) {  // throw std::invalid_argument
    if (nNewSize < 0) ThrowInvalidIndex();
    if (nGrowBy >= 0) m_nGrowBy = nGrowBy;
    if (nNewSize == 0) {
      std::vector<TYPE>().swap(m_data);
      return;
    }
    GrowFor(nNewSize);
    m_data.resize(static_cast<size_t>(nNewSize));
  }
  // Makes room for nSize elements in one allocation.
  void Reserve(int nSize) {
    if (nSize > GetCapacity()) m_data.reserve(static_cast<size_t>(nSize));
  }
  void FreeExtra() { m_data.shrink_to_fit(); }
  void RemoveAll() { SetSize(0); }

  const TYPE& GetAt(int nIndex) const { return m_data[Checked(nIndex)]; }  // throw std::invalid_argument
  TYPE& GetAt(int nIndex) { return m_data[Checked(nIndex)]; }              // throw std::invalid_argument
  TYPE& ElementAt(int nIndex) { return m_data[Checked(nIndex)]; }          // throw std::invalid_argument
  const TYPE& operator[](int nIndex) const { return GetAt(nIndex); }       // throw std::invalid_argument
  TYPE& operator[](int nIndex) { return GetAt(nIndex); }                   // throw std::invalid_argument
  void SetAt(int nIndex, ARG_TYPE newElement) { m_data[Checked(nIndex)] = newElement; }  // throw std::invalid_argument

  // Returns the index of the new element.
  int Add(ARG_TYPE newElement) {
    const int nIndex = GetSize();
    if (nIndex < GetCapacity()) {
      m_data.emplace_back(newElement);
    } else {
      TYPE value(newElement);  // newElement may live in this array's buffer
      GrowFor(nIndex + 1);
      m_data.push_back(std::move(value));
    }
    return nIndex;
  }

  // Inserts nCount copies at nIndex; the elements from nIndex on move up. An index
  // beyond the end first extends the array with default-constructed elements.
  void InsertAt(int nIndex, ARG_TYPE newElement, int nCount = 1) {  // throw std::invalid_argument
    if (nIndex < 0 || nCount < 0) ThrowInvalidIndex();
    if (nCount == 0) return;
    TYPE value(newElement);  // newElement may live in this array's buffer
    if (nIndex > GetSize()) SetSize(nIndex);
    GrowFor(GetSize() + nCount);
    const auto pos = m_data.begin() + nIndex;
    if (nCount == 1) {
      m_data.insert(pos, std::move(value));
    } else {
      m_data.insert(pos, static_cast<size_t>(nCount), value);
    }
  }

  void RemoveAt(int nIndex, int nCount = 1) {  // throw std::invalid_argument
    if (nIndex < 0 || nCount < 0 || nCount > GetSize() - nIndex) ThrowInvalidIndex();
    const auto first = m_data.begin() + nIndex;
    m_data.erase(first, first + nCount);
  }

  iterator begin() { return m_data.begin(); }
  iterator end() { return m_data.end(); }
  const_iterator begin() const { return m_data.begin(); }
  const_iterator end() const { return m_data.end(); }

 private:
  size_t Checked(int nIndex) const {
    if (nIndex < 0 || nIndex >= GetSize()) ThrowInvalidIndex();
    return static_cast<size_t>(nIndex);
  }

  void GrowFor(int nNewSize) {
    const int64_t nCapacity = GetCapacity();
    if (nNewSize <= nCapacity) return;
    int64_t nGrow = m_nGrowBy;
    if (nGrow == 0) nGrow = std::clamp(GetSize() / 8, 4, 1024);
    m_data.reserve(static_cast<size_t>(std::max<int64_t>(nCapacity + nGrow, nNewSize)));
  }

  // Emptied first, then sized to the source with the source's grow step; the elements
  // are copied by value in index order.
  void Assign(const TTArray& src) {
    RemoveAll();
    m_nGrowBy = src.m_nGrowBy;
    m_data.reserve(src.m_data.size());
    m_data.insert(m_data.end(), src.m_data.begin(), src.m_data.end());
  }

  std::vector<TYPE> m_data;
  int m_nGrowBy = 0;
};

}  // namespace ostrivane
