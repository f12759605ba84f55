// The splash: shown for 1500 ms or until the first press, which it swallows.
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/CSplashWnd.h"
#include "app/CToviApp.h"
#include "dialogs/CPasswordDlg.h"
#include "platform/ui/MessageBox.h"
#include "res/Pictures.h"
#include "store/StoreFiles.h"
#include "tests/support/CToviAppProbe.h"
#include "tests/support/UiEvents.h"
#include "tests/support/store/TempDir.h"
#include "treewnd/CToviDlg.h"

namespace tovi {
namespace {

// Polls the event loop in slices of at most 10 ms until the time is over, so timers and posted
// events run on this thread while the test waits. A plain sleep would leave the splash's timer
// unserved.
void ProcessEventsFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Looks at the condition before each turn, so it returns at once when it already holds. It gives
// no sign of a time-out: the caller has to check the condition again itself.
void ProcessEventsUntil(const std::function<bool()>& done, int ms = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

using test::Tap;

// sendEvent delivers at once and needs neither focus nor an active window, but it still passes the
// application's event filters, where the splash gets to see the key first.
void TypeKey(QWidget& widget, Qt::Key key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(&widget, &release);
}

// Counts what reaches it.
class Recorder final : public QWidget {
public:
    int presses = 0, releases = 0, moves = 0, keyReleases = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void mouseReleaseEvent(QMouseEvent*) override { ++releases; }
    void mouseMoveEvent(QMouseEvent*) override { ++moves; }
    void keyReleaseEvent(QKeyEvent*) override { ++keyReleases; }
};

} // namespace

// The test bodies are classes derived from this fixture and read the splash's own members through
// these helpers; a friendship granted to the fixture would not be inherited by them.
class SplashTest : public ::testing::Test {
protected:
    static std::uint32_t BitmapIdOf(const CSplashWnd& splash) { return splash.m_nBitmapId; }
    static std::uint32_t DurationOf(const CSplashWnd& splash) { return splash.m_nDuration; }
    static int TimerIdOf(const CSplashWnd& splash) { return splash.m_nTimer; }

    // Has to stay above app: members are initialised in the order of their declaration, and app is
    // built from env.
    TreeWindowEnvironment env;
    CToviApp app{env}; // installs the input pre-filter
    QWidget owner;

    void SetUp() override
    {
        owner.setGeometry(100, 100, 480, 640);
        owner.show();
    }
    // There is one current splash for the whole process, and ShowSplash changes nothing while it
    // is up. A splash left over from one test would therefore stand in for the one the next test
    // asks for.
    void TearDown() override
    {
        if (CSplashWnd* splash = CSplashWnd::Current())
            splash->HideSplash();
        ProcessEventsFor(1);
    }
};

namespace {

TEST_F(SplashTest, ShowsThePictureCentredOnItsOwnerAndClosesAfterItsTime)
{
    CSplashWnd::ShowSplash(kBitmapSplash, 1500, &owner);
    CSplashWnd* splash = CSplashWnd::Current();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_EQ(splash->size(), QSize(120, 120));
    EXPECT_EQ(splash->geometry().center(), owner.frameGeometry().center());
    EXPECT_EQ(BitmapIdOf(*splash), 174u);
    EXPECT_EQ(DurationOf(*splash), 1500u);
    EXPECT_NE(TimerIdOf(*splash), 0);
    EXPECT_EQ(
        splash->grab().toImage().pixelColor(60, 60), Bitmap(kBitmapSplash).toImage().pixelColor(60, 60));

    // Had this call taken effect, its 10 ms would be over long before the wait of 1000 ms below
    // ends, and the splash would be gone.
    CSplashWnd::ShowSplash(kBitmapSplash, 10, &owner);
    EXPECT_EQ(CSplashWnd::Current(), splash) << "a second call changes nothing";
    EXPECT_EQ(DurationOf(*splash), 1500u);

    ProcessEventsFor(1000);
    EXPECT_EQ(CSplashWnd::Current(), splash) << "still up before its time";
    // 1000 of the 1500 ms are used up here, so the splash is due in about 500 ms; the limit of
    // 3000 ms leaves room for a slow machine.
    ProcessEventsUntil([] { return CSplashWnd::Current() == nullptr; }, 3000);
    EXPECT_EQ(CSplashWnd::Current(), nullptr);
}

TEST_F(SplashTest, FirstMousePressClosesItAndIsNotDelivered)
{
    QPushButton button(QStringLiteral("x"), &owner);
    button.show();
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    CSplashWnd::ShowSplash(kBitmapSplash, 1500, &owner);
    ASSERT_NE(CSplashWnd::Current(), nullptr);
    Tap(button);
    // Only the press is swallowed. The release that follows reaches a button that was never
    // pressed, so it makes no click.
    EXPECT_EQ(CSplashWnd::Current(), nullptr);
    EXPECT_EQ(clicks, 0) << "the press went to the splash only";
    Tap(button);
    EXPECT_EQ(clicks, 1);
}

TEST_F(SplashTest, FirstKeyPressClosesItAndIsNotTyped)
{
    QLineEdit edit(&owner);
    edit.show();
    CSplashWnd::ShowSplash(kBitmapSplash, 1500, &owner);
    ASSERT_NE(CSplashWnd::Current(), nullptr);
    TypeKey(edit, Qt::Key_A, QStringLiteral("a"));
    EXPECT_EQ(CSplashWnd::Current(), nullptr);
    EXPECT_EQ(edit.text(), QString());
    // The second key shows that the filter lets input through again as soon as the splash is gone.
    TypeKey(edit, Qt::Key_B, QStringLiteral("b"));
    EXPECT_EQ(edit.text(), QStringLiteral("b"));
}

TEST_F(SplashTest, ReleasesAndMovesPassWhileItIsUp)
{
    Recorder target;
    target.setParent(&owner);
    target.setGeometry(0, 0, 50, 50);
    // Without tracking, Qt drops a move with no button held before it gets to the widget, and the
    // count of moves would stay 0.
    target.setMouseTracking(true);
    target.show();
    CSplashWnd::ShowSplash(kBitmapSplash, 1500, &owner);
    ASSERT_NE(CSplashWnd::Current(), nullptr);
    const QPointF at(10, 10);
    QMouseEvent move(
        QEvent::MouseMove, at, target.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &move);
    QMouseEvent release(
        QEvent::MouseButtonRelease, at, target.mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &release);
    QKeyEvent keyRelease(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(&target, &keyRelease);
    EXPECT_EQ(target.moves, 1);
    EXPECT_EQ(target.releases, 1);
    EXPECT_EQ(target.keyReleases, 1);
    EXPECT_NE(CSplashWnd::Current(), nullptr) << "only presses close the splash";
}

TEST_F(SplashTest, WithoutItsPictureThereIsNoSplashAndEverythingPasses)
{
    Recorder target;
    target.setParent(&owner);
    target.show();
    // No picture has this number. The call must leave no half-made splash behind that would still
    // swallow the first press.
    CSplashWnd::ShowSplash(9999, 1500, &owner);
    EXPECT_EQ(CSplashWnd::Current(), nullptr);
    Tap(target);
    EXPECT_EQ(target.presses, 1);
    EXPECT_EQ(target.releases, 1);
}

TEST(SplashAtStartUp, ShowsOverTheTreeWindowAndItsTimerRunsInsideTheLoginPrompt)
{
    test::TempDir dir;
    SettingsRecord settings;
    settings.SetUsePassword(1);
    ASSERT_FALSE(WriteSettingsFile(dir / SettingsFileName, settings));
    TreeWindowEnvironment env;
    env.folder = QString::fromStdString(dir.Folder());
    env.handleSignals = false;
    CToviApp app(env);

    // These start as false, so a timer that never fires fails the test as well.
    bool shownAtFirst = false;
    bool centredOnTreeWindow = false;
    bool goneWhilePromptWaits = false;
    // The prompt runs for real here: these timers act from inside its modal loop.
    QTimer::singleShot(100, [&] {
        CSplashWnd* splash = CSplashWnd::Current();
        shownAtFirst = splash && qobject_cast<CPasswordDlg*>(QApplication::activeModalWidget());
        centredOnTreeWindow = splash && CToviAppProbe::MainWindow(app)
            && splash->geometry().center() == CToviAppProbe::MainWindow(app)->frameGeometry().center();
    });
    // 1800 ms lies after the splash's 1500 ms, while the prompt is still open: the splash's timer
    // must have run inside the prompt's modal loop.
    QTimer::singleShot(1800, [&] {
        goneWhilePromptWaits = CSplashWnd::Current() == nullptr
            && qobject_cast<CPasswordDlg*>(QApplication::activeModalWidget());
        // InitInstance waits inside the prompt, so without this it would not return.
        if (QWidget* prompt = QApplication::activeModalWidget())
            static_cast<QDialog*>(prompt)->reject();
    });
    int refusals = 0;
    // Stands in for the real message box, which would wait for an answer. The refused login shows
    // one message, and InitInstance then returns false.
    const MessageHandler previous = SetMessageHandler([&](const ShownMessage&) {
        ++refusals;
        return IDOK;
    });
    EXPECT_FALSE(app.InitInstance());
    SetMessageHandler(previous);
    EXPECT_TRUE(shownAtFirst);
    EXPECT_TRUE(centredOnTreeWindow);
    EXPECT_TRUE(goneWhilePromptWaits);
    EXPECT_EQ(refusals, 1);
    EXPECT_FALSE(std::filesystem::exists(dir / CameraFileName));
}

} // namespace
} // namespace tovi
