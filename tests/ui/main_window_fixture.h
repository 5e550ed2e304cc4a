#pragma once
// The desktop program started for a widget test: its own settings folder, every
// question answered from a queue (and recorded), the file choosers and the browser
// replaced by what the test says.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <deque>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "ui/app.h"
#include "ui/ask_user.h"
#include "ui/main_window.h"

namespace ostrivane::ui::test {

class MainWindowFixture : public testing::Test {
 protected:
  ~MainWindowFixture() override {
    // A window still open at the end is closed without its questions.
    if (m_app && m_app->MainWindow()) m_app->MainWindow()->hide();
  }

  // Starts the program with the arguments after its name; false when it did not start.
  bool Start(const std::vector<std::string>& args = {}) {
    m_app = std::make_unique<CQuorvelinApp>();
    CAppStartOptions options;
    options.registerDocumentType = false;
    options.pickers.open = [this](QWidget*, const std::string&) { return m_pickedPath; };
    options.pickers.saveAs = [this](QWidget*, const std::string&) { return m_pickedPath; };
    options.openUrl = [this](const QUrl& url) {
      m_openedUrls.push_back(url);
      return true;
    };
    const bool started = m_app->InitInstance(args, options);
    Settle();
    return started;
  }

  CMainFrame& Window() { return *m_app->MainWindow(); }

  static void Settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }

  // The next answers to the questions, in order; a question beyond them fails the test.
  void Answer(std::initializer_list<EMsgAnswer> answers) { m_answers.insert(m_answers.end(), answers); }

  static std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  ostrivane::test::CTempDir m_dir;
  const std::string m_home = m_dir / "home";
  ostrivane::test::CScopedEnv m_homeEnv{"OSTRIVANE_HOME", m_home.c_str()};
  std::vector<std::string> m_asked;   // every question and message, in order
  std::deque<EMsgAnswer> m_answers;
  std::string m_pickedPath;           // what the file choosers return
  std::vector<QUrl> m_openedUrls;     // what was handed to the browser
  CScopedAskHook m_hook{[this](const std::string& text, EMsgIcon, EMsgButtons) {
    m_asked.push_back(text);
    if (m_answers.empty()) {
      ADD_FAILURE() << "unexpected question: " << text;
      return EMsgAnswer::kCancel;
    }
    const EMsgAnswer answer = m_answers.front();
    m_answers.pop_front();
    return answer;
  }};
  std::unique_ptr<CQuorvelinApp> m_app;
};

}  // namespace ostrivane::ui::test
