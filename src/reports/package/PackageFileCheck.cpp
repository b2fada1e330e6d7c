#include "reports/package/PackageFileCheck.h"
#include "platform/Abort.h"
#include "platform/SystemReason.h"
#include "reports/package/PackageCodes.h"
#include "reports/package/PackageDatabase.h"
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QProgressDialog>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QTimer>
#include <QVariant>
#include <cerrno>
#include <cstdlib>
#include <unistd.h>

namespace olp {

namespace {

// What the checking process says, a line each: "T <table>" when it starts reading a table,
// "R <rows>" as it reads, "E <code> <reason>" when the package cannot be read, "OK" when it has
// read everything and let go of the file. Texts are percent-encoded.
constexpr qsizetype kMaxLine = 16 * 1024;
constexpr qsizetype kMaxReason = 4000;
// Reading never keeps the engine this long without a row or a table read: it stopped answering.
constexpr qint64 kSilenceMs = 20000;
// A check that ends sooner shows no window.
constexpr qint64 kShowAfterMs = 300;

const char kProgramName[] = "tolvidar-olp-check";

QString Decoded(const QByteArray& text)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text));
}

QByteArray Encoded(const QString& text)
{
    return text.left(kMaxReason).toUtf8().toPercentEncoding();
}

// The checking program beside the program; in a build, the one the build made.
QString CheckingProgram()
{
    QStringList places{QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(kProgramName))};
#ifdef TOLVIDAR_OLP_CHECK_BUILT
    places << QStringLiteral(TOLVIDAR_OLP_CHECK_BUILT);
#endif
    for (const QString& place : places) {
        const QFileInfo info(place);
        if (info.isFile() && info.isExecutable())
            return info.absoluteFilePath();
    }
    return {};
}

class TCheckRun {
public:
    enum TEnd { Running, Failed, Garbled };

    QProcess Child;
    QElapsedTimer Quiet; // since the child last said something
    TEnd End = Running;
    bool Passed = false; // said "OK"
    int Code = pcCannotOpenFile;
    QString Reason;
    QString Table;
    qint64 Rows = 0;

    // Takes what the child said so far.
    void Take()
    {
        const QByteArray said = Child.readAllStandardOutput();
        if (said.isEmpty())
            return;
        Quiet.restart();
        FBuffer += said;
        qsizetype at;
        while (End == Running && (at = FBuffer.indexOf('\n')) >= 0) {
            Line(FBuffer.left(at));
            FBuffer.remove(0, at + 1);
        }
        if (FBuffer.size() > kMaxLine)
            End = Garbled;
    }

    bool Silent() const { return Quiet.elapsed() > kSilenceMs; }
    bool Done() const { return End != Running || Child.state() == QProcess::NotRunning || Silent(); }

private:
    QByteArray FBuffer;

    void Line(const QByteArray& line)
    {
        const QList<QByteArray> parts = line.split(' ');
        bool ok = true;
        if (line == "OK" && !Passed) {
            Passed = true;
        } else if (parts.size() == 2 && parts[0] == "T" && !Passed) {
            Table = Decoded(parts[1]);
            Rows = 0;
        } else if (parts.size() == 2 && parts[0] == "R" && !Passed) {
            Rows = parts[1].toLongLong(&ok);
        } else if (parts.size() == 3 && parts[0] == "E" && !Passed) {
            const int code = parts[1].toInt(&ok);
            if (ok && CodeText(code).isEmpty())
                ok = false;
            Code = code;
            Reason = Decoded(parts[2]);
            End = Failed;
        } else {
            ok = false;
        }
        if (!ok)
            End = Garbled;
    }
};

QString GaugeText(const QString& shownName, const TCheckRun& run)
{
    QString text = QStringLiteral("Sprawdzanie pakietu %1").arg(QDir::toNativeSeparators(shownName));
    if (!run.Table.isEmpty())
        text += QStringLiteral("\nTabela %1, odczytane wiersze: %2").arg(run.Table.left(100)).arg(run.Rows);
    return text;
}

// Waits with a progress window and "Anuluj" on the screen; false when the user pressed "Anuluj".
bool WaitShown(TCheckRun& run, const QString& shownName)
{
    QProgressDialog gauge(GaugeText(shownName, run), QStringLiteral("Anuluj"), 0, 0);
    gauge.setWindowTitle(QStringLiteral("TOLVIDAR RAPORT"));
    gauge.setWindowModality(Qt::ApplicationModal);
    gauge.setMinimumDuration(0);
    gauge.setAutoClose(false);
    gauge.setAutoReset(false);
    bool cancelled = false;
    QEventLoop loop;
    const auto look = [&] {
        run.Take();
        if (run.Done())
            loop.quit();
    };
    QObject::connect(&run.Child, &QProcess::readyReadStandardOutput, &loop, look);
    QObject::connect(&run.Child, &QProcess::finished, &loop, look);
    QObject::connect(&gauge, &QProgressDialog::canceled, &loop, [&] {
        cancelled = true;
        loop.quit();
    });
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        gauge.setLabelText(GaugeText(shownName, run));
        look();
    });
    tick.start(100);
    gauge.show();
    if (!run.Done())
        loop.exec();
    return !cancelled;
}

} // namespace

void CheckPackageFileApart(const QString& path, const QString& shownName)
{
    const QString program = CheckingProgram();
    if (program.isEmpty())
        throw EPackageError(pcCannotOpenFile, QStringLiteral("nie znaleziono programu %1, który sprawdza pakiety, "
                                                             "obok programu")
                                                  .arg(QLatin1String(kProgramName)));
    TCheckRun run;
    run.Child.setProgram(program);
    run.Child.setArguments({path});
    run.Child.setStandardInputFile(QProcess::nullDevice());
    run.Child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    run.Quiet.start();
    run.Child.start(QIODevice::ReadOnly);
    if (!run.Child.waitForStarted(int(kSilenceMs)))
        throw EPackageError(pcCannotOpenFile, QStringLiteral("nie można uruchomić programu %1: %2")
                                                  .arg(program, platform::SystemReason(run.Child.errorString())));
    const QCoreApplication* app = QCoreApplication::instance();
    const bool screen = qobject_cast<const QApplication*>(app) && QThread::currentThread() == app->thread();
    QElapsedTimer since;
    since.start();
    // A short check shows nothing, and the windows take no input meanwhile.
    while (!run.Done() && (!screen || since.elapsed() < kShowAfterMs)) {
        run.Child.waitForReadyRead(int(screen ? std::max<qint64>(1, kShowAfterMs - since.elapsed()) : 250));
        run.Take();
    }
    const bool waited = run.Done() || WaitShown(run, shownName);
    run.Take();
    const bool ended = run.Child.state() == QProcess::NotRunning;
    const bool passed = ended && run.Passed && run.End == TCheckRun::Running
                        && run.Child.exitStatus() == QProcess::NormalExit && run.Child.exitCode() == 0;
    if (!ended) {
        // A failed or stuck engine may never let go of the file: its process is ended.
        run.Child.kill();
        run.Child.waitForFinished(-1);
    }
    if (!waited)
        throw EAbort();
    if (passed)
        return;
    const QString name = QDir::toNativeSeparators(shownName);
    switch (run.End) {
    case TCheckRun::Failed: throw EPackageError(run.Code, run.Reason);
    case TCheckRun::Garbled:
        throw EPackageError(pcCannotOpenFile,
                            QStringLiteral("program %1 odpowiedział nieczytelnie przy sprawdzaniu pliku %2")
                                .arg(QLatin1String(kProgramName), name));
    case TCheckRun::Running: break;
    }
    if (!ended)
        throw EPackageError(pcCannotOpenFile,
                            QStringLiteral("silnik bazy danych przestał odpowiadać przy odczycie pliku %1; plik "
                                           "jest uszkodzony")
                                .arg(name));
    throw EPackageError(pcCannotOpenFile, QStringLiteral("silnik bazy danych przerwał pracę przy odczycie pliku "
                                                         "%1; plik jest uszkodzony")
                                              .arg(name));
}

namespace {

void Say(const QByteArray& text)
{
    const QByteArray line = text + '\n';
    const char* at = line.constData();
    qsizetype left = line.size();
    while (left > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, at, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            std::_Exit(3); // nobody listens any more
        at += n;
        left -= n;
    }
}

QStringList Tables(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The engine's own tables too: every page chain of the file is walked.
    if (!q.exec(QStringLiteral("select trim(rdb$relation_name) from rdb$relations where "
                               "coalesce(rdb$relation_type, 0) = 0 and rdb$view_blr is null order by rdb$relation_id")))
        throw EPackageError(pcCannotOpenFile,
                            QStringLiteral("Nie można odczytać opisu pakietu: ") + SqlErrorText(q.lastError()));
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    if (q.lastError().isValid())
        throw EPackageError(pcCannotOpenFile,
                            QStringLiteral("Nie można odczytać opisu pakietu: ") + SqlErrorText(q.lastError()));
    return names;
}

QString Quoted(const QString& name)
{
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// Every record of the table and every page of its blobs, read by the engine itself: a row brings
// only a number per blob column.
void ReadTable(const QSqlDatabase& db, const QString& name)
{
    Say("T " + Encoded(name));
    QSqlQuery q(db);
    q.setForwardOnly(true);
    const auto failed = [&] {
        return EPackageError(
            pcCannotOpenFile,
            QStringLiteral("Nie można odczytać tabeli %1 pakietu: %2").arg(name, SqlErrorText(q.lastError())));
    };
    if (!q.prepare(QStringLiteral("select trim(rf.rdb$field_name) from rdb$relation_fields rf join rdb$fields f on "
                                  "f.rdb$field_name = rf.rdb$field_source where rf.rdb$relation_name = ? and "
                                  "f.rdb$field_type = 261")))
        throw failed();
    q.addBindValue(name);
    if (!q.exec())
        throw failed();
    QStringList read{QStringLiteral("1")};
    while (q.next())
        read << QStringLiteral("hash(%1)").arg(Quoted(q.value(0).toString()));
    if (q.lastError().isValid())
        throw failed();
    if (!q.exec(QStringLiteral("select %1 from %2").arg(read.join(u','), Quoted(name))))
        throw failed();
    qint64 rows = 0;
    QElapsedTimer told;
    told.start();
    while (q.next()) {
        ++rows;
        if (told.elapsed() >= 100) {
            Say("R " + QByteArray::number(rows));
            told.restart();
        }
    }
    if (q.lastError().isValid())
        throw failed();
}

} // namespace

int RunPackageFileCheck(const QString& path)
{
    try {
        // What the package holds is judged by the program; here the engine reads all of it.
        TPackageDatabase db(path, TPackageTrust::Checking);
        for (const QString& table : Tables(db.Database()))
            ReadTable(db.Database(), table);
    } catch (const EPackageError& e) {
        Say("E " + QByteArray::number(e.Code()) + ' ' + Encoded(e.Reason()));
        // The engine may never let go of a file it found damaged: nothing more is asked of it.
        std::_Exit(0);
    } catch (const std::exception& e) {
        Say("E " + QByteArray::number(pcCannotOpenFile) + ' ' + Encoded(QString::fromUtf8(e.what())));
        std::_Exit(0);
    }
    Say("OK");
    return 0;
}

} // namespace olp
