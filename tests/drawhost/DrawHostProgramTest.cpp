/*
 * Starts the drawing host executable with various arguments and checks its exit code and its
 * output. A table of failing command lines and scene files shares one test body, which expects a
 * single prefixed line on the error channel. Separate tests cover the help text, a session bus
 * that cannot be reached, and a valid scene that keeps the program running. The scene files live
 * in a temporary directory shared by the tests.
 */
#include <sys/stat.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The built executable as a user runs it: what it prints and how it ends
// when the command line or the scene file is wrong.
class DrawHostProgramTest : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir dir;

    // Writes a scene file and returns its path. A failure aborts the run through qFatal(), because
    // QVERIFY returns without a value and cannot be used in a function that has a result. The file
    // is closed on return, so its data is on disk before a process reads it.
    QString file(const QString& name, const QByteArray& data) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
            qFatal("cannot write %s", qPrintable(f.fileName()));
        return f.fileName();
    }

  private slots:
    // Code 1 stands for a scene that cannot be used, code 2 for a wrong command line.
    void failuresEndWithOneLineAndACode_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        const QString bad = file("bad.json", R"({"shapes": [{"kind": "rectangle",
              "bounds": {"left": 0, "top": 0, "width": 5, "height": 5},
              "fill": {"kind": 1, "color": {"model": 15, "components": []}}}]})");
        const QString missing = dir.filePath("missing.json");
        // The name holds a real line break, while the expected message shows it as a backslash and
        // an n, which keeps the report on one line.
        const QString oddName = file("two\nlines.json", "{");
        const QString pipe = dir.filePath("pipe.json");
        // Opening a pipe for reading normally blocks until a writer appears, and none does here,
        // so a program that simply opened it would run into the timeout below.
        if (mkfifo(QFile::encodeName(pipe).constData(), 0600) != 0)
            qFatal("cannot make %s", qPrintable(pipe));
        QTest::newRow("bad scene")
            << QStringList{"--scene", bad} << 1
            << bad +
                   ": shape 0: \"fill.color.model\" must be the code of a color model: "
                   "1, 2, 4, 5, 6, 7, 8, 9, 11, 12, 14, 20, 22, 25, 26 or 99";
        QTest::newRow("--scene= form")
            << QStringList{"--scene=" + bad} << 1
            << bad +
                   ": shape 0: \"fill.color.model\" must be the code of a color model: "
                   "1, 2, 4, 5, 6, 7, 8, 9, 11, 12, 14, 20, 22, 25, 26 or 99";
        QTest::newRow("missing file") << QStringList{"--scene", missing} << 1
                                      << missing + ": cannot open: No such file or directory";
        QTest::newRow("a file name with a line break stays on one line")
            << QStringList{"--scene", oddName} << 1
            << dir.filePath("two\\nlines.json") +
                   ": not valid JSON: unterminated object at line 1, column 2";
        QTest::newRow("a named pipe is refused at once")
            << QStringList{"--scene", pipe} << 1 << pipe + ": is a named pipe, not a scene file";
        QTest::newRow("--scene without a file")
            << QStringList{"--scene"} << 2 << "--scene needs a file name (see --help)";
        // A word that looks like an option is not taken as the file name.
        QTest::newRow("--scene before another option")
            << QStringList{"--scene", "--no-bus"} << 2 << "--scene needs a file name (see --help)";
        // The file is the bad scene, yet the code is 2 and not 1: the command line is judged
        // before the scene is reported on.
        QTest::newRow("--scene twice") << QStringList{"--scene", bad, "--scene", bad} << 2
                                       << "--scene is given more than once (see --help)";
        QTest::newRow("unknown option")
            << QStringList{"--colour", "red"} << 2 << "unknown option \"--colour\" (see --help)";
        QTest::newRow("stray argument")
            << QStringList{"scene.json"} << 2 << "unexpected argument \"scene.json\" (see --help)";
    }
    void failuresEndWithOneLineAndACode() {
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QString, message);
        QProcess process;
        process.start(DRAWHOST_EXECUTABLE, arguments);
        QVERIFY(process.waitForFinished(20000));
        // The exit code means something only after a normal exit, so a crash has to be ruled out
        // first.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), code);
        // The whole error output is compared, so a second line or a stray warning fails the row
        // too.
        QCOMPARE(QString::fromUtf8(process.readAllStandardError()),
                 "tintwick-drawhost: " + message + "\n");
        QCOMPARE(process.readAllStandardOutput(), QByteArray());
    }

    void helpPrintsUsage() {
        QProcess process;
        // Help wins even after an unknown option, which on its own would end with code 2.
        process.start(DRAWHOST_EXECUTABLE, {"--bogus", "--help"});
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitCode(), 0);
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        QVERIFY2(out.startsWith("Usage: tintwick-drawhost [--scene FILE]"), qPrintable(out));
        QCOMPARE(process.readAllStandardError(), QByteArray());
    }

    void withoutASessionBusItEndsWithOneLine() {
        QProcess process;
        // The process environment replaces the inherited one entirely, so it starts as a copy in
        // which just the bus address changes, to a socket path that does not exist.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dir.filePath("no-bus"));
        process.setProcessEnvironment(environment);
        // An empty list of shapes is a valid scene, which leaves the bus as the only reason to
        // fail.
        process.start(DRAWHOST_EXECUTABLE, {"--scene", file("one.json", R"({"shapes": []})")});
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitCode(), 1);
        QStringList lines;
        for (const QByteArray& line : process.readAllStandardError().split('\n'))
            if (line.startsWith("tintwick-drawhost: "))
                lines << QString::fromUtf8(line);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].startsWith("tintwick-drawhost: not connected to the session bus"),
                 qPrintable(lines[0]));
    }

    void aGoodSceneOpensTheWindow() {
        const QString good = file("good.json", R"({"shapes": [{"kind": "ellipse",
            "bounds": {"left": 0, "top": 0, "width": 5, "height": 5}}]})");
        QProcess process;
        process.start(DRAWHOST_EXECUTABLE, {"--no-bus", "--scene", good});
        QVERIFY(process.waitForStarted(20000));
        // Still running after a while: it opened the scene and waits for the user.
        const bool ended = process.waitForFinished(1500);
        process.kill();
        QVERIFY2(!ended, process.readAllStandardError().constData());
        QVERIFY(process.waitForFinished(20000));
    }
};

// The windows belong to the child process, so the test itself needs no more than a
// QCoreApplication.
QTEST_GUILESS_MAIN(DrawHostProgramTest)
#include "DrawHostProgramTest.moc"
