/*
 * Runs a private LibreOffice for the tests, drives its documents over a UNO connection and starts
 * the bridge program beside it on the same pipe. start() launches the office and polls the
 * connection until it answers; the document and shape helpers go through that connection, so they
 * need a successful start() first. newDocument(), anotherDocument() and open() hand out a model,
 * AddShape(), Group() and Select() change it, and LookOf() reads a shape's properties back for
 * comparison. The bridge counts as started once its bus names are owned, so its start and both of
 * its endings wait for those names to be free.
 */
#include "TestOffice.h"

#include <sys/prctl.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <csignal>
#include <cstdio>

#include <com/sun/star/awt/Gradient.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/document/XUndoManagerSupplier.hpp>
#include <com/sun/star/drawing/FillStyle.hpp>
#include <com/sun/star/drawing/Hatch.hpp>
#include <com/sun/star/drawing/LineStyle.hpp>
#include <com/sun/star/drawing/ShapeCollection.hpp>
#include <com/sun/star/drawing/XDrawPage.hpp>
#include <com/sun/star/drawing/XDrawPagesSupplier.hpp>
#include <com/sun/star/drawing/XShapeGrouper.hpp>
#include <com/sun/star/frame/DispatchHelper.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XDispatchProvider.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/view/XSelectionSupplier.hpp>

#include "BusTestSupport.h"
#include "TestText.h"
#include "libreoffice/OfficeText.h"

namespace tintwick::test {
namespace {

using css::uno::Any;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

// The binary itself, not the soffice launcher, so that process id, signals and exit code are
// LibreOffice's own. Starting it again after kRestartCode is then left to start().
constexpr char kOffice[] = "/usr/lib/libreoffice/program/soffice.bin";
// LibreOffice ends with this after it has made a new profile, to be started again.
constexpr int kRestartCode = 81;

// UNO_QUERY_THROW makes a document without draw pages fail here with an exception instead of
// handing on an empty reference.
Reference<css::drawing::XShapes> FirstPage(const Reference<css::frame::XModel>& document) {
    const Reference<css::drawing::XDrawPagesSupplier> pages(document, UNO_QUERY_THROW);
    return Reference<css::drawing::XShapes>(pages->getDrawPages()->getByIndex(0), UNO_QUERY_THROW);
}

// Sends `signal` to the process while it runs: SIGSTOP and SIGCONT.
void Signal(const std::unique_ptr<QProcess>& process, int signal) {
    // QProcess reports id 0 once the process has ended, and kill(0, SIGSTOP) would stop the test's
    // own process group.
    if (process && process->state() == QProcess::Running) {
        ::kill(pid_t(process->processId()), signal);
    }
}

}  // namespace

TestOffice& TestOffice::instance() {
    static TestOffice office;
    return office;
}

// The process id in the name keeps test programs that run at the same time on separate pipes:
// process 4242 listens on tintwick-test-4242. No connecting happens yet; start() does that.
TestOffice::TestOffice() : pipe_("tintwick-test-" + std::to_string(getpid())) {
    connection_ = std::make_unique<OfficeConnection>(pipe_);
}

// Also runs after an explicit stop(). running() is then false and connection_ empty, so nothing is
// asked of LibreOffice again.
TestOffice::~TestOffice() {
    stop();
}

// Ends the office for good: connection_ is gone afterwards, so start() and connection() must not
// be called again. To end LibreOffice and start it anew, use kill(), which keeps the connection
// object.
void TestOffice::stop() {
    // Asked to end, LibreOffice removes its pipes' files, which a kill
    // leaves in the temporary folder.
    if (running() && connection_ && connection_->connect(nullptr)) {
        try {
            closeDocuments();
            connection_->desktop()->terminate();
        } catch (const css::uno::Exception&) {
            // It went while answering.
        }
        // LibreOffice gets ten seconds to end by itself; kill() below ends one that has not.
        process_->waitForFinished(10000);
    }
    // Dropped before kill(), which then returns without waiting for the connection to notice the
    // closed pipe.
    connection_.reset();
    kill();
    unlink(OfficePipe::PathOf(pipe_).c_str());
}

bool TestOffice::running() const {
    return process_ && process_->state() == QProcess::Running;
}

// Returns at once when the running LibreOffice still answers. Otherwise it installs the extension
// if that is due and launches up to three times. With a new profile the first launch may exit with
// 81, the second then answers and the result is true. Any other exit code, or no answer within the
// deadline, gives false without another try.
bool TestOffice::start() {
    if (running() && connection_->connect(nullptr)) {
        return true;
    }
    // The profile lasts as long as folder_, so one installation also serves the launches after a
    // kill(). A failed one leaves the flag unset and is tried again by the next start().
    if (extensionWanted_ && !extensionInstalled_) {
        // The installer may hand the profile to another user, who must reach it.
        QFile::setPermissions(
            folder_.path(), QFile::permissions(folder_.path()) | QFile::ExeGroup | QFile::ExeOther);
        QProcess install;
        install.setProcessChannelMode(QProcess::ForwardedChannels);
        install.start(QStringLiteral(TINTWICK_INSTALL_EXTENSION),
                      {QStringLiteral(TINTWICK_OFFICE_EXTENSION),
                       folder_.path() + QStringLiteral("/profile")});
        // The exit code means something only after a normal exit, so a timeout and a crash are
        // checked before it.
        if (!install.waitForFinished(60000) || install.exitStatus() != QProcess::NormalExit ||
            install.exitCode() != 0) {
            std::fprintf(stderr, "Tintwick's extension was not installed into LibreOffice\n");
            return false;
        }
        extensionInstalled_ = true;
    }
    // A profile of its own keeps this process from handing its arguments to a LibreOffice the user
    // already runs. --norestore keeps document recovery from getting in the way of a start after
    // kill().
    QStringList arguments = {
        QStringLiteral("-env:UserInstallation=file://") + folder_.path() +
            QStringLiteral("/profile"),
        QStringLiteral("--accept=pipe,name=%1;urp;").arg(QString::fromStdString(pipe_)),
        QStringLiteral("--nologo"),
        QStringLiteral("--nodefault"),
        QStringLiteral("--norestore"),
        QStringLiteral("--nolockcheck")};
    if (!windowsShown_) {
        arguments << QStringLiteral("--headless") << QStringLiteral("--invisible");
    }
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Replacing the object destroys the QProcess before it, which kills a process that still
        // runs but no longer answers.
        process_ = std::make_unique<QProcess>();
        // Its output would keep the test's own open after a crash of the test.
        process_->setStandardOutputFile(QProcess::nullDevice());
        process_->setStandardErrorFile(QProcess::nullDevice());
        // A test that crashes takes its LibreOffice with it.
        process_->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        process_->start(QString::fromLatin1(kOffice), arguments);
        if (!process_->waitForStarted(10000)) {
            return false;
        }
        QDeadlineTimer deadline(120000);
        while (!deadline.hasExpired() && process_->state() == QProcess::Running) {
            if (connection_->connect(nullptr)) {
                return true;
            }
            // Serves as the pause between two tries and also lets QProcess notice an exit. Without
            // it state() would stay Running here, as no event loop runs.
            process_->waitForFinished(200);
        }
        // Still running means the deadline has passed. Only an exit with kRestartCode leads to the
        // next attempt.
        if (process_->state() == QProcess::Running || process_->exitCode() != kRestartCode) {
            std::fprintf(stderr, "LibreOffice did not answer on its pipe\n");
            return false;
        }
    }
    return false;
}

// Keeps process_ and connection_, so start() can bring up a new LibreOffice on the same pipe and
// profile.
void TestOffice::kill() {
    if (process_) {
        process_->kill();
        process_->waitForFinished(10000);
    }
    if (!connection_) {
        return;
    }
    // The connection learns of the closed pipe on the bridge's own thread.
    QDeadlineTimer deadline(5000);
    // Waits until the current generation is reported dead, for five seconds at most, so that a
    // test going on from here does not meet a connection that still seems alive.
    while (connection_->alive(connection_->generation()) && !deadline.hasExpired()) {
        QThread::msleep(10);
    }
}

Reference<css::frame::XModel> TestOffice::newDocument(Kind kind) {
    closeDocuments();
    return anotherDocument(kind);
}

// Collects the documents first and closes them afterwards, because closing changes the set that is
// being enumerated. Components that cannot be closed this way are passed over.
void TestOffice::closeDocuments() {
    const Reference<css::container::XEnumeration> open =
        connection_->desktop()->getComponents()->createEnumeration();
    std::vector<Reference<css::util::XCloseable>> toClose;
    while (open->hasMoreElements()) {
        Reference<css::util::XCloseable> closeable(open->nextElement(), UNO_QUERY);
        if (closeable.is()) {
            toClose.push_back(closeable);
        }
    }
    for (const auto& closeable : toClose) {
        // With true, whoever vetoes the closing takes over the duty to close the document later.
        // The veto still reaches the caller as an exception.
        closeable->close(true);
    }
}

Reference<css::frame::XModel> TestOffice::anotherDocument(Kind kind) {
    const char* url = kind == Kind::Drawing        ? "private:factory/sdraw"
                      : kind == Kind::Presentation ? "private:factory/simpress"
                                                   : "private:factory/swriter";
    return open(url, false);
}

// `url` is UTF-8 and may also be a factory URL, as anotherDocument() passes. "_blank" gives each
// document a new frame, so those already open stay. A load that yields nothing throws at
// UNO_QUERY_THROW.
Reference<css::frame::XModel> TestOffice::open(const std::string& url, bool readOnly) {
    css::beans::PropertyValue readOnlyArgument;
    readOnlyArgument.Name = "ReadOnly";
    readOnlyArgument.Value <<= true;
    const Reference<css::frame::XModel> model(
        connection_->desktop()->loadComponentFromURL(
            OUString::fromUtf8(url.c_str()), "_blank", 0,
            readOnly ? SequenceOf<css::beans::PropertyValue>({readOnlyArgument})
                     : css::uno::Sequence<css::beans::PropertyValue>()),
        UNO_QUERY_THROW);
    activate(model);
    return model;
}

void TestOffice::activate(const Reference<css::frame::XModel>& document) {
    // Headless, a frame is not made the active one by itself.
    const Reference<css::frame::XFrame> frame = document->getCurrentController()->getFrame();
    Reference<css::frame::XFramesSupplier>(connection_->desktop(), UNO_QUERY_THROW)
        ->setActiveFrame(frame);
    frame->activate();
}

// A frozen LibreOffice keeps its pipe open but answers nothing, so a call through the connection
// blocks until thaw(). QProcess still counts it as running, which lets thaw() through the check in
// Signal().
void TestOffice::freeze() {
    Signal(process_, SIGSTOP);
}

void TestOffice::thaw() {
    Signal(process_, SIGCONT);
}

// The document itself is the factory for its shapes. Creating one does not put it on a page; that
// takes the add() further down.
Reference<css::drawing::XShape> AddShape(const Reference<css::frame::XModel>& document,
                                         const ShapeSpec& spec) {
    static int placed = 0;
    const Reference<css::lang::XMultiServiceFactory> factory(document, UNO_QUERY_THROW);
    const char* service =
        spec.form == ShapeSpec::Form::Rectangle ? "com.sun.star.drawing.RectangleShape"
        : spec.form == ShapeSpec::Form::Ellipse ? "com.sun.star.drawing.EllipseShape"
                                                : "com.sun.star.drawing.TextShape";
    const Reference<css::drawing::XShape> shape(
        factory->createInstance(OUString::createFromAscii(service)), UNO_QUERY_THROW);
    // Lays shapes out in 5 rows of 8, in hundredths of a millimetre, with a gap of 200 between
    // them. The eleventh shape has slot 10, column 2 and row 1, so it goes to 5400, 3200. The
    // counter runs on across documents, and the forty-first shape lies on the place of the first.
    const int slot = placed++ % 40;
    shape->setPosition({1000 + (slot % 8) * 2200, 1000 + (slot / 8) * 2200});
    shape->setSize({2000, 2000});
    // Set before the shape is on the page: LibreOffice's cost of a change to
    // a shape on a page grows with the shapes on it.
    const Reference<css::beans::XPropertySet> properties(shape, UNO_QUERY_THROW);
    switch (spec.fill) {
        case ShapeSpec::Fill::None:
            properties->setPropertyValue("FillStyle", Any(css::drawing::FillStyle_NONE));
            break;
        case ShapeSpec::Fill::Solid:
            properties->setPropertyValue("FillStyle", Any(css::drawing::FillStyle_SOLID));
            break;
        case ShapeSpec::Fill::Gradient: {
            css::awt::Gradient gradient;
            gradient.Style = css::awt::GradientStyle_LINEAR;
            gradient.StartColor = 0xFF0000;
            gradient.EndColor = 0x0000FF;
            gradient.StartIntensity = 100;
            gradient.EndIntensity = 100;
            gradient.StepCount = 0;
            properties->setPropertyValue("FillGradient", Any(gradient));
            properties->setPropertyValue("FillStyle", Any(css::drawing::FillStyle_GRADIENT));
            break;
        }
        case ShapeSpec::Fill::Hatch: {
            css::drawing::Hatch hatch;
            hatch.Style = css::drawing::HatchStyle_DOUBLE;
            hatch.Color = 0x00AA00;
            hatch.Distance = 100;
            // Tenths of a degree, so 45 degrees.
            hatch.Angle = 450;
            properties->setPropertyValue("FillHatch", Any(hatch));
            properties->setPropertyValue("FillStyle", Any(css::drawing::FillStyle_HATCH));
            break;
        }
    }
    // Set whatever the fill style is, so a shape with a gradient, a hatch or no fill holds this
    // colour too.
    properties->setPropertyValue("FillColor", Any(spec.fillColor));
    const css::drawing::LineStyle line =
        spec.line == ShapeSpec::Line::None    ? css::drawing::LineStyle_NONE
        : spec.line == ShapeSpec::Line::Solid ? css::drawing::LineStyle_SOLID
                                              : css::drawing::LineStyle_DASH;
    properties->setPropertyValue("LineStyle", Any(line));
    properties->setPropertyValue("LineColor", Any(spec.lineColor));
    FirstPage(document)->add(shape);
    if (spec.form == ShapeSpec::Form::Text) {
        Reference<css::text::XTextRange>(shape, UNO_QUERY_THROW)->setString("Label");
    }
    return shape;
}

namespace {

// Lists the shapes for a call that takes several at once; they stay on their page. The collection
// is created in LibreOffice's own context, so the office must be connected.
Reference<css::drawing::XShapes> Collection(
    const std::vector<Reference<css::drawing::XShape>>& shapes) {
    const Reference<css::drawing::XShapes> collection =
        css::drawing::ShapeCollection::create(TestOffice::instance().connection().context());
    for (const auto& shape : shapes) {
        collection->add(shape);
    }
    return collection;
}

}  // namespace

// The page does the grouping, so the shapes must already lie on the first page of `document`.
Reference<css::drawing::XShape> Group(const Reference<css::frame::XModel>& document,
                                      const std::vector<Reference<css::drawing::XShape>>& shapes) {
    const Reference<css::drawing::XShapeGrouper> grouper(FirstPage(document), UNO_QUERY_THROW);
    return Reference<css::drawing::XShape>(grouper->group(Collection(shapes)), UNO_QUERY_THROW);
}

// Gives the direct members only: a group inside the group comes back as one shape.
std::vector<Reference<css::drawing::XShape>> Members(const Reference<css::drawing::XShape>& group) {
    const Reference<css::container::XIndexAccess> members(group, UNO_QUERY_THROW);
    const sal_Int32 count = members->getCount();
    std::vector<Reference<css::drawing::XShape>> shapes;
    shapes.reserve(std::size_t(count));
    for (sal_Int32 i = 0; i < count; ++i) {
        shapes.emplace_back(members->getByIndex(i), UNO_QUERY_THROW);
    }
    return shapes;
}

void Select(const Reference<css::frame::XModel>& document,
            const std::vector<Reference<css::drawing::XShape>>& shapes) {
    const Reference<css::view::XSelectionSupplier> selector(document->getCurrentController(),
                                                            UNO_QUERY_THROW);
    // An empty Any is what clears the selection, so no empty collection is sent.
    if (shapes.empty()) {
        selector->select(Any());
        return;
    }
    selector->select(Any(Collection(shapes)));
}

void SelectAll(const Reference<css::frame::XModel>& document) {
    const Reference<css::frame::XDispatchProvider> frame(
        document->getCurrentController()->getFrame(), UNO_QUERY_THROW);
    css::frame::DispatchHelper::create(TestOffice::instance().connection().context())
        ->executeDispatch(frame, ".uno:SelectAll", "", 0, {});
}

// A value of an unexpected type leaves its target as it was: the colours then stay at -1 and the
// styles at NONE.
ShapeLook LookOf(const Reference<css::drawing::XShape>& shape) {
    const Reference<css::beans::XPropertySet> properties(shape, UNO_QUERY_THROW);
    ShapeLook look;
    css::drawing::FillStyle fill = css::drawing::FillStyle_NONE;
    css::drawing::LineStyle line = css::drawing::LineStyle_NONE;
    properties->getPropertyValue("FillStyle") >>= fill;
    properties->getPropertyValue("LineStyle") >>= line;
    look.fillStyle = std::int32_t(fill);
    look.lineStyle = std::int32_t(line);
    properties->getPropertyValue("FillColor") >>= look.fillColor;
    properties->getPropertyValue("LineColor") >>= look.lineColor;
    return look;
}

std::string Describe(const ShapeLook& look) {
    char text[96];
    std::snprintf(text, sizeof text, "fill %d %06X line %d %06X", look.fillStyle,
                  unsigned(look.fillColor), look.lineStyle, unsigned(look.lineColor));
    return text;
}

// 0x3366CC gives "51", "102" and "204": decimal, without leading zeros. Bits above the lower 24
// are ignored.
Boxes BoxesOf(std::int32_t rgb) {
    const auto text = [](int v) { return Widen(std::to_string(v)); };
    return {text((rgb >> 16) & 0xFF), text((rgb >> 8) & 0xFF), text(rgb & 0xFF)};
}

Reference<css::document::XUndoManager> UndoOf(const Reference<css::frame::XModel>& document) {
    return Reference<css::document::XUndoManagerSupplier>(document, UNO_QUERY_THROW)
        ->getUndoManager();
}

bool BridgeProcess::start(const std::vector<std::string>& extra) {
    // Names still held by an earlier bridge would pass the check below before the new one is
    // ready.
    if (!WaitForNamesFree()) {
        return false;
    }
    QStringList arguments = {QStringLiteral("--pipe"),
                             QString::fromStdString(TestOffice::instance().pipeName())};
    for (const std::string& argument : extra) {
        arguments << QString::fromStdString(argument);
    }
    process_ = std::make_unique<QProcess>();
    process_->setProcessChannelMode(QProcess::ForwardedChannels);
    // SIGTERM, where the office gets SIGKILL, leaves the bridge a chance to end in order when the
    // test dies.
    process_->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process_->start(QStringLiteral(TINTWICK_LIBREOFFICE_BRIDGE), arguments);
    if (!process_->waitForStarted(5000)) {
        return false;
    }
    const QDBusConnection bus = QDBusConnection::sessionBus();
    // It takes its names once LibreOffice has answered, which a busy one may delay.
    QDeadlineTimer deadline(60000);
    // A bridge that exits early ends the wait at once instead of using up the minute.
    while (!deadline.hasExpired() && running()) {
        if (NameOwned(bus, kApplicationClass) && NameOwned(bus, kColorClass)) {
            return true;
        }
        process_->waitForFinished(20);
    }
    return false;
}

// A frozen bridge does not act on SIGTERM, so it runs into the five seconds and is then ended by
// SIGKILL, which works on a stopped process too.
void BridgeProcess::stop() {
    if (process_ && process_->state() != QProcess::NotRunning) {
        process_->terminate();
        if (!process_->waitForFinished(5000)) {
            process_->kill();
            process_->waitForFinished(5000);
        }
    }
    process_.reset();
    WaitForNamesFree();
}

void BridgeProcess::kill() {
    if (process_) {
        process_->kill();
        process_->waitForFinished(5000);
    }
    process_.reset();
    WaitForNamesFree();
}

// While frozen it keeps its bus connection and so its names, but answers no call.
void BridgeProcess::freeze() {
    Signal(process_, SIGSTOP);
}

void BridgeProcess::thaw() {
    Signal(process_, SIGCONT);
}

bool BridgeProcess::running() const {
    return process_ && process_->state() == QProcess::Running;
}

}  // namespace tintwick::test
