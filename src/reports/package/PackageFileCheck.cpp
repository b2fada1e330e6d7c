#include "reports/package/PackageFileCheck.h"
#include "platform/Abort.h"
#include "platform/PlainText.h"
#include "platform/SystemReason.h"
#include "reports/package/PackageCodes.h"
#include "reports/package/PackageDatabase.h"
#include "reports/package/PackageProgress.h"
#include "reports/package/TableCopy.h"
#include "platform/data/DatabaseFailure.h"
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QProgressDialog>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>
#include <QVariant>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <unistd.h>

namespace olp {

namespace {

// What the checking process says, a line each: "T <table>" when it starts on a table, "R <rows>" as
// it goes, "E <code> <reason>" when the package cannot be read or rebuilt, "OK" when it has written
// the rebuild whole and let go of both files. Texts are percent-encoded.
constexpr qsizetype kMaxLine = 16 * 1024;
constexpr qsizetype kMaxReason = 4000;
// A rebuild never keeps the engine this long without a row or a table: it stopped answering.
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
    QProgressDialog gauge(QString(), QStringLiteral("Anuluj"), 0, 0);
    // Table names come from the package: shown as written.
    gauge.setLabel(platform::PlainLabel(GaugeText(shownName, run), nullptr));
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

void RebuildPackageApart(const QString& source, const QString& target, const QString& shownName)
{
    const QString program = CheckingProgram();
    if (program.isEmpty())
        throw EPackageError(pcCannotOpenFile, QStringLiteral("nie znaleziono programu %1, który sprawdza pakiety, "
                                                             "obok programu")
                                                  .arg(QLatin1String(kProgramName)));
    TCheckRun run;
    run.Child.setProgram(program);
    run.Child.setArguments({source, target});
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

// The first report of the template table, if it has one.
std::optional<QByteArray> FirstTemplate(const TPackageDatabase& package)
{
    QSqlQuery q(package.Database());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select rep_template from treptemplate order by id")))
        throw EPackageError(pcNoTemplate, SqlErrorText(q.lastError()));
    if (q.next())
        return q.value(0).toByteArray();
    if (q.lastError().isValid())
        throw EPackageError(pcNoTemplate, SqlErrorText(q.lastError()));
    return std::nullopt;
}

void Rebuild(TPackageDatabase& from, TPackageDatabase& to)
{
    // The two tables of the package only as far as it has them: what the program then misses in the
    // rebuild it says as for the package itself.
    if (from.TableExists(QStringLiteral("TREPTEMPLATE"))) {
        Say("T TREPTEMPLATE");
        to.CreateTemplateTable();
        if (const std::optional<QByteArray> report = FirstTemplate(from))
            to.InsertTemplate(*report);
    }
    if (from.TableExists(QStringLiteral("TDATASET"))) {
        Say("T TDATASET");
        to.CreateDataSetTable();
        int last = 0;
        for (const TPackageRow& row : from.ReadRows()) {
            to.InsertRow(row);
            last = std::max(last, row.Id);
        }
        to.SetLastRowId(last);
    }
    SetPackageRowListener([](int row) { Say("R " + QByteArray::number(row)); });
    for (const QString& table : PackageCopyTables(from.Database())) {
        Say("T " + Encoded(table));
        CopyPackageTable(from, to, table);
    }
    SetPackageRowListener({});
}

[[noreturn]] void Failed(int code, const QString& reason)
{
    Say("E " + QByteArray::number(code) + ' ' + Encoded(reason));
    // The engine may never let go of a file it found damaged: nothing more is asked of it.
    std::_Exit(0);
}

} // namespace

int RunPackageRebuild(const QString& source, const QString& target)
{
    // Outside the try: a failure ends the process with both still attached.
    std::optional<TPackageDatabase> from, to;
    try {
        from.emplace(source, TPackageTrust::Checking);
        TPackageDatabase::Create(target);
        to.emplace(target, TPackageTrust::Made);
        Rebuild(*from, *to);
    } catch (const EPackageError& e) {
        Failed(e.Code(), e.Reason());
    } catch (const EDatabaseError& e) {
        Failed(pcCannotOpenFile, e.Message());
    } catch (const std::exception& e) {
        Failed(pcCannotOpenFile, QString::fromUtf8(e.what()));
    }
    to.reset();
    from.reset();
    Say("OK");
    return 0;
}

} // namespace olp
