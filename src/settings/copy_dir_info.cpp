/*
 * Resets, copies and compares copy items; entered settings and a run's working texts are cleared
 * by separate methods.
 */
#include "settings/copy_dir_info.h"

namespace ostrivane {

void CCopyDirInfo::ResetSettings() {
  m_strSrcDir.clear();
  m_strDstDir.clear();
  m_strCopyMask.clear();
  m_strNoCopyMask.clear();
  m_strIgnoreMask.clear();
  m_prm.SetDefaults();
  m_nGroupNo = -1;
}

// src and dst must not refer to this item's own texts, which the assignment overwrites first.
void CCopyDirInfo::CopyFrom(const CCopyDirInfo& item, const std::string& src, const std::string& dst) {
  *this = item;
  m_strSrcDir = src;
  m_strDstDir = dst;
}

bool CCopyDirInfo::SameSettings(const CCopyDirInfo& other) const {
  return m_strCopyMask == other.m_strCopyMask && m_strNoCopyMask == other.m_strNoCopyMask &&
         m_strIgnoreMask == other.m_strIgnoreMask && m_prm.Equals(other.m_prm);
}

// The start time and the generation comment stay.
void CCopyDirInfo::ClearRunState() {
  m_strSrc.clear();
  m_strSrcWork.clear();
  m_strDst.clear();
  m_strDstWork.clear();
  m_strPacWork.clear();
  m_strDiffWork.clear();
  m_bSrcCreated = 0;
}

}  // namespace ostrivane
