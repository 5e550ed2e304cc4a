#include "plugin/change_str.h"

#include <cstring>
#include <mutex>

#include "core/text.h"

namespace ostrivane {
namespace {

// Plug-ins call back from the settings page and from the run's worker, never both at
// once; the lock keeps an installation from meeting a call in flight.
std::mutex g_sourceLock;
CChangeStrSource* g_source = nullptr;

}  // namespace

void CChangeStrSource::SetFolders(std::string_view src, std::string_view dst) {
  std::lock_guard<std::mutex> lock(g_sourceLock);
  m_strSrc = src;
  m_strDst = dst;
}

void CChangeStrSource::SetDocumentPath(std::string path) {
  std::lock_guard<std::mutex> lock(g_sourceLock);
  m_expander.SetDocumentPath(std::move(path));
}

std::string CChangeStrSource::Expand(std::string_view text, std::string& missingKey) {
  m_expander.ClearMissingKey();
  std::string result(text);
  m_expander.ExpandTokens(result, {.src = m_strSrc, .dst = m_strDst, .fullPath = false});
  missingKey = m_expander.MissingKey();
  return result;
}

void InstallChangeStrSource(CChangeStrSource* source) {
  std::lock_guard<std::mutex> lock(g_sourceLock);
  g_source = source;
}

void CopyToBuffer(std::string_view text, char* buffer, int size) {
  if (buffer == nullptr || size < 1) return;
  std::string kept(text);
  CutToBytes(kept, static_cast<size_t>(size) - 1);
  std::memcpy(buffer, kept.data(), kept.size());
  buffer[kept.size()] = '\0';
}

extern "C" void HostChangeStr(const char* text, char* output, int outputSize, char* missingKey,
                              int missingKeySize) {
  // Nothing may be thrown back into the plug-in: a failure gives empty texts.
  std::string expanded;
  std::string missing;
  try {
    std::lock_guard<std::mutex> lock(g_sourceLock);
    if (g_source && text) expanded = g_source->Expand(text, missing);
  } catch (...) {
    expanded.clear();
    missing.clear();
  }
  CopyToBuffer(expanded, output, outputSize);
  CopyToBuffer(missing, missingKey, missingKeySize);
}

}  // namespace ostrivane
