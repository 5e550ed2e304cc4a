#pragma once
// Sorted containers. TTSortBase owns the binary search; a derived container says how
// many keys it holds, which key sits at a sorted position, and how two keys compare.
//
// KEY is the stored type, ARG_KEY the type a key is passed in and handed out as: string
// keys are stored as std::string and passed as std::string_view, so a lookup never
// allocates; integer keys are passed as the integer itself.
//
// String sets come in two kinds: TTStrSortSingleArrayI for user texts (histories,
// archive-name collisions), which folds A-Z only, and TTStrSortSingleArray for names
// the file system compares byte for byte.
#include <string>
#include <string_view>

#include "core/text.h"
#include "core/tt_array.h"

namespace ostrivane {

template <class KEY, class ARG_KEY>
class TTSortBase {
 public:
  virtual int GetCount() const = 0;
  virtual ARG_KEY GetKeyAt(int nIndex) const = 0;  // throw std::invalid_argument
  // Negative, zero or positive as a sorts before, with or after b.
  virtual int Compare(ARG_KEY a, ARG_KEY b) const {
    if (a == b) return 0;
    return a < b ? -1 : 1;
  }
  virtual ~TTSortBase() = default;

  // Sorted position of key when present (*pbFound set). When absent: the position at
  // which key would be inserted if bInsertPos, else -1. pbFound may be null.
  int Find(ARG_KEY key, bool bInsertPos = false, bool* pbFound = nullptr) const {
    if (pbFound) *pbFound = false;
    const int n = GetCount();
    if (n == 0) return bInsertPos ? 0 : -1;
    int lo = 0;
    int hi = n - 1;
    while (lo <= hi) {
      const int mid = (lo + hi) / 2;
      const int c = Compare(GetKeyAt(mid), key);
      if (c > 0) {
        hi = mid - 1;
      } else if (c < 0) {
        lo = mid + 1;
      } else {
        if (pbFound) *pbFound = true;
        return mid;
      }
    }
    return bInsertPos ? lo : -1;
  }

 protected:
  TTSortBase() = default;
  TTSortBase(const TTSortBase&) = default;
  TTSortBase& operator=(const TTSortBase&) = default;
};

// Keys in ascending order under Compare. Owners read m_arKey by index and insert into
// it only at positions that Find returned.
template <class KEY, class ARG_KEY>
class TTSortArray : public TTSortBase<KEY, ARG_KEY> {
 public:
  int GetCount() const override { return m_arKey.GetSize(); }
  ARG_KEY GetKeyAt(int nIndex) const override { return m_arKey.GetAt(nIndex); }  // throw std::invalid_argument

  TTArray<KEY, ARG_KEY> m_arKey;
};

// A sorted set: no two keys compare equal.
template <class KEY, class ARG_KEY>
class TTSortSingleArray : public TTSortArray<KEY, ARG_KEY> {
 public:
  // Position of key after the call; *pbFound (may be null) tells whether an equal key
  // was already there. A key found equal replaces the stored one, so a set that
  // ignores case keeps the spelling added last.
  int Add(ARG_KEY key, bool* pbFound = nullptr) {
    bool bFound = false;
    const int nPos = this->Find(key, true, &bFound);
    if (bFound) {
      this->m_arKey.SetAt(nPos, key);
    } else {
      this->m_arKey.InsertAt(nPos, key);
    }
    if (pbFound) *pbFound = bFound;
    return nPos;
  }
};

// String set ordered by the comparison COMPARE.
template <int (*COMPARE)(std::string_view, std::string_view)>
class TTStrSortSingleArrayT : public TTSortSingleArray<std::string, std::string_view> {
 public:
  int Compare(std::string_view a, std::string_view b) const override { return COMPARE(a, b); }
};

// Ignores case, folding only A-Z; multibyte characters compare by byte value.
using TTStrSortSingleArrayI = TTStrSortSingleArrayT<CompareNoCase>;
// Byte for byte, as the file system compares names.
using TTStrSortSingleArray = TTStrSortSingleArrayT<CompareExact>;

}  // namespace ostrivane
