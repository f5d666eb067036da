#include <QApplication>
#include <QCursor>
#include <QPushButton>
#include <QtTest>
#include <memory>
#include <optional>

#include "standin/DrawingHost.h"
#include "standin/StandInClassFactory.h"
#include "window/MainWindow.h"
#include "window/MessageBox.h"

using namespace tintwick;
using tintwick::qt::MainWindow;

namespace {

// The cursor over the program at the moment of each object creation.
std::optional<Qt::CursorShape> OverrideShape() {
    // Qt returns null when no override is set, so nullopt stands for the ordinary pointer.
    const QCursor* cursor = QApplication::overrideCursor();
    return cursor ? std::optional<Qt::CursorShape>(cursor->shape()) : std::nullopt;
}

class WatchingFactory : public ClassFactory {
  public:
    explicit WatchingFactory(const std::shared_ptr<DrawingHost>& host) : standIn_(host) {}
    bool fail = false;
    QList<std::optional<Qt::CursorShape>> seen;

    HostResult<ObjectRef> createInstance(const Guid& classId, const Guid& interfaceId) override {
        // Recorded before the failure branch, so refused creations are seen too.
        seen.append(OverrideShape());
        if (fail) {
            return HostFailure{u"not there."};
        }
        return standIn_.createInstance(classId, interfaceId);
    }

  private:
    StandInClassFactory standIn_;
};

}  // namespace

// The pointer while a Get or Set button's exchange runs, on the real window.
class BusyCursorTest : public QObject {
    Q_OBJECT

  private slots:
    void busyDuringTheExchangeAndBackBeforeAnyMessage() {
        for (const bool fail : {false, true}) {
            auto host = std::make_shared<DrawingHost>();
            DrawingDocument& doc = host->newDocument(u"Test");
            const ShapeId shape = doc.addShape(Shape{});
            doc.setSelection({&shape, 1});
            // Declared before the window, so the factory is destroyed after it.
            WatchingFactory factory(host);
            factory.fail = fail;
            QList<std::optional<Qt::CursorShape>> atMessage;
            MessageBox::setHandler(
                [&](const MessageBox::Shown&) { atMessage.append(OverrideShape()); });
            MainWindow form;
            form.setClassFactory(factory);
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            auto* button = form.findChild<QPushButton*>(QStringLiteral("getFillButton"));
            QVERIFY(button);
            QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());

            // Without this check the loop below would pass on an empty list.
            QVERIFY(!factory.seen.isEmpty());
            for (const std::optional<Qt::CursorShape>& shape : factory.seen) {
                QCOMPARE(shape, std::optional<Qt::CursorShape>(Qt::WaitCursor));
            }
            // Checked without waiting: the cursor must be back by the time the click returns.
            QCOMPARE(OverrideShape(), std::nullopt);
            // A failure is told with the pointer as it was.
            QCOMPARE(atMessage.size(), fail ? 1 : 0);
            for (const std::optional<Qt::CursorShape>& shape : atMessage) {
                QCOMPARE(shape, std::nullopt);
            }
            // The handler refers to atMessage, which ends with this round of the loop.
            MessageBox::setHandler({});
        }
    }
};

QTEST_MAIN(BusyCursorTest)
#include "BusyCursorTest.moc"
