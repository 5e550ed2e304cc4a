// One QApplication for every widget test, made before the first test runs, on the
// offscreen platform so that no display is needed.
#include <QApplication>
#include <memory>

#include <gtest/gtest.h>

namespace {

class CQtEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "ui_tests";
    static char* argv[] = {name, nullptr};
    m_app = std::make_unique<QApplication>(argc, argv);
  }
  void TearDown() override { m_app.reset(); }

 private:
  std::unique_ptr<QApplication> m_app;
};

const testing::Environment* const g_qtEnvironment =
    testing::AddGlobalTestEnvironment(new CQtEnvironment);

}  // namespace
