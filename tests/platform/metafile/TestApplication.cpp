/*
 * Creates one QGuiApplication for the whole test run through a Google Test global environment,
 * using the offscreen platform unless QT_QPA_PLATFORM is already set, and destroys it at teardown.
 */
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Text needs fonts, and fonts need a GUI application (offscreen in tests).
class GuiApplication : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        if (!QCoreApplication::instance())
            m_app = std::make_unique<QGuiApplication>(m_argc, m_argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    // QGuiApplication keeps references to argc and argv, so they are members that live as long as
    // m_app.
    int m_argc = 1;
    char m_name[24] = "platform_metafile_tests";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QGuiApplication> m_app;
};

[[maybe_unused]] ::testing::Environment* const kApplication =
    ::testing::AddGlobalTestEnvironment(new GuiApplication);

} // namespace
