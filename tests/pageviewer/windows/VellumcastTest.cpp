// The overlay server commands of the control panel: the calls reach the
// server in the order the commands give, a failed call is reported and ends
// its command, and without the server the user is told so.
#include <QAction>
#include <QComboBox>

#include "ScriptedPrompts.h"
#include "VellumcastServer.h"
#include "ViewerFixture.h"

namespace {

// A server that records its calls as "n:argument" (n its operation's place)
// and fails the operations it is told to.
class RecordingServer : public IVellumcastServer {
public:
    // Holds references to the fixture's lists, so the test can change failing between commands and
    // see every call as it is made.
    RecordingServer(QStringList& calls, QList<int>& failing) : calls_(calls), failing_(failing) {}
    VellumcastResult Initialize() override { return call(1); }
    VellumcastResult SetDirectory(const QString& d) override { return call(2, d); }
    VellumcastResult AddPage(const QString& p) override { return call(3, p); }
    VellumcastResult BeginReplace() override { return call(4); }
    VellumcastResult Refresh() override { return call(5); }
    VellumcastResult Disconnect() override { return call(6); }
    VellumcastResult EndReplace() override { return call(7); }

private:
    // Records the call before checking for failure, so a failing call still shows in calls. An
    // operation listed in failing returns a code with a message naming it, and the rest return a
    // default result.
    VellumcastResult call(int n, const QString& arg = {}) {
        calls_ << QString::number(n) + u':' + arg;
        if (failing_.contains(n)) return {-2147467259L, QStringLiteral("Operation %1 failed").arg(n)};
        return {};
    }
    QStringList& calls_;
    QList<int>& failing_;
};

class OverlayServer : public ViewerTest {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        // Each server the factory makes writes to the same calls and failing lists, and the
        // factory ignores its string argument.
        Vellumcast::SetFactory([this](QString&) { return std::make_unique<RecordingServer>(calls, failing); });
        Jpeg(QStringLiteral("p1.jpg"), 40, 20);
        OpenQuiet(QStringLiteral("JPG"));
        panel->PageList->setCurrentIndex(1);
    }
    void TearDown() override {
        // Clears the factory so that tests outside this fixture run with none set, which the last
        // test counts on to find no server.
        Vellumcast::SetFactory({});
        ViewerTest::TearDown();
    }
    QStringList calls;
    QList<int> failing;
};

}  // namespace

TEST_F(OverlayServer, CommandsCallTheServerInOrder) {
    panel->Vellumcast1->trigger();
    ASSERT_TRUE(panel->OverlayServer);
    EXPECT_TRUE(panel->Vellumcast1->isChecked());
    TestDir other;
    PageFiles::WriteJpeg(other.file("q1.jpg"), PageFiles::Quadrants(40, 20));
    window->ShowPagesQuiet(other.winPath(), QStringLiteral("JPG"), nullptr);
    panel->PageList->setCurrentIndex(1);
    panel->PopupActivityPopup();
    EXPECT_TRUE(panel->AddtoVellumcast1->isEnabled());
    panel->AddtoVellumcast1->trigger();
    // calls has not been cleared since SetUp, so it holds one directory call for each document in
    // the order shown, then one page call. Its argument is the other directory's path with
    // "q1.jpg" appended.
    EXPECT_EQ(calls, (QStringList{"2:" + dir.winPath(), "2:" + other.winPath(), "3:" + other.winPath() + "q1.jpg"}));

    calls.clear();
    panel->ReplaceinVellumcast1->trigger();
    // Replace wraps the page call between BeginReplace and EndReplace.
    EXPECT_EQ(calls, (QStringList{"4:", "3:" + other.winPath() + "q1.jpg", "7:"}));

    calls.clear();
    panel->Vellumcast1->trigger();
    // A second trigger of the checked action only disconnects, drops the server and clears the
    // check mark, and the Add item is then disabled.
    EXPECT_EQ(calls, QStringList{"6:"});
    EXPECT_FALSE(panel->OverlayServer);
    EXPECT_FALSE(panel->Vellumcast1->isChecked());
    panel->PopupActivityPopup();
    EXPECT_FALSE(panel->AddtoVellumcast1->isEnabled());

    // Closing the panel disconnects and leaves the check mark.
    panel->Vellumcast1->trigger();
    // Cleared after reconnecting, so only the calls made by closing are compared.
    calls.clear();
    panel->FormClose();
    EXPECT_EQ(calls, QStringList{"6:"});
    EXPECT_FALSE(panel->OverlayServer);
    EXPECT_TRUE(panel->Vellumcast1->isChecked());
}

TEST_F(OverlayServer, AFailedCallIsReportedAndEndsTheCommand) {
    panel->Vellumcast1->trigger();
    // failing is read on every call through the server's reference, so from here only BeginReplace
    // fails.
    failing = {4};
    ScriptedPrompts prompts;
    prompts.Message(Prompt::IdOK);
    calls.clear();
    panel->ReplaceinVellumcast1->trigger();
    // Once BeginReplace fails, neither AddPage nor EndReplace is called.
    EXPECT_EQ(calls, QStringList{"4:"});
    EXPECT_EQ(prompts.Texts(), QStringList{"Operation 4 failed"});

    // A failed disconnect keeps the server.
    failing = {6};
    prompts.Message(Prompt::IdOK);
    panel->Vellumcast1->trigger();
    EXPECT_TRUE(panel->OverlayServer);
    EXPECT_TRUE(panel->Vellumcast1->isChecked());
    // No scripted answer is left, so the failed disconnect was reported in a message.
    EXPECT_EQ(prompts.Pending(), 0);
}

TEST_F(ViewerTest, WithoutTheServerConnectSaysSoAndStaysUnset) {
    Jpeg(QStringLiteral("p1.jpg"), 40, 20);
    OpenQuiet(QStringLiteral("JPG"));
    ScriptedPrompts prompts;
    prompts.Message(Prompt::IdOK);
    // This fixture sets no factory, so connecting finds no server.
    panel->Vellumcast1->trigger();
    EXPECT_EQ(prompts.Texts(), QStringList{"The Vellumcast server is not present on this system."});
    EXPECT_FALSE(panel->OverlayServer);
    EXPECT_FALSE(panel->Vellumcast1->isChecked());
}
