#pragma once
// Making the desktop know settings documents: a shared-mime-info package that names the
// type application/x-ostrivane (*.qvn) and a desktop entry that offers the program for
// it, both under $XDG_DATA_HOME. The program writes them at every start, so an
// association the user removed comes back with the next start, and removes them on the
// user's command. Only files that carry our marker are ever replaced or removed.
#include <string>

#include "platform/clock.h"

namespace ostrivane {

constexpr const char* kDocumentMimeType = "application/x-ostrivane";

// Where the two files live.
struct CDocumentTypeFiles {
  std::string m_strMimeFolder;          // $XDG_DATA_HOME/mime
  std::string m_strMimePackage;         // $XDG_DATA_HOME/mime/packages/ostrivane.xml
  std::string m_strApplicationsFolder;  // $XDG_DATA_HOME/applications
  std::string m_strDesktopFile;         // $XDG_DATA_HOME/applications/ostrivane.desktop
};

// $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share; empty when
// neither is known. Never ends in "/".
std::string DataHomeFolder();
// The files under DataHomeFolder(); every path empty when there is no data home.
CDocumentTypeFiles DocumentTypeFiles();

// The contents written: the package, and the desktop entry that runs programPath
// (a full path) with the document as its argument.
std::string MimePackageText();
std::string DesktopEntryText(const std::string& programPath);

// Writes the two files (each atomically, and only when its content differs) and then
// runs update-mime-database and update-desktop-database on their folders when a file
// changed or the tool's cache is missing, and the tool is found on PATH. A tool that has
// not ended after a while is killed. A file at either place that is not ours is left
// alone. Returns false with error describing every problem; the rest is still done.
bool RegisterDocumentType(const std::string& programPath, IClock& clock, std::string& error);

// Removes those of the two files that are ours and, when one went, runs the tools again.
// Returns false with error describing what could not be done.
bool UnregisterDocumentType(IClock& clock, std::string& error);

}  // namespace ostrivane
