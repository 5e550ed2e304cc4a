#pragma once
// The desktop program's command line: the switches that start a run at once (R), start
// minimised (I) and keep every message window closed (M), and the settings document to
// open.
//
// A switch begins with "-" or "--" and is known by the first letter after that, in any
// case, so "-R", "-run", "--RUN" and "-Rxyz" all ask for a run; R is tried before I and
// I before M, so one switch sets at most one flag. A switch with another letter is
// ignored. An argument beginning with "/" is a path, never a switch. The first argument
// that is not a switch names the document; later ones are ignored.
//
// The toolkit's own options (-style, -platform, ...) must be taken out of the arguments
// before they reach this parser, as QApplication does with the argv it is given.
#include <string>
#include <vector>

namespace ostrivane {

class CUserCommandLineInfo {
 public:
  enum EShellCommand {
    kFileNew,   // no document named: start with an empty document
    kFileOpen,  // open m_strFileName
  };

  // Parses the arguments that follow the program name, in their order.
  void ParseCommandLine(const std::vector<std::string>& args);
  // Takes one argument.
  void ParseParam(const std::string& param);

  bool m_bRunAtStart = false;   // run the list when the window is up, close after a forward run
  bool m_bStartIconic = false;  // start with the main window minimised
  bool m_bQuiet = false;        // no progress dialog, notices, job message boxes or summary
  EShellCommand m_nShellCommand = kFileNew;
  // The document as written on the command line. A relative path is relative to the
  // folder that was current when the program was launched.
  std::string m_strFileName;

 private:
  void ParseSwitch(const std::string& text);
};

}  // namespace ostrivane
