// Opening a report whose data sets name many places no alias names, and answering NIE: the file read
// and every data set opened (each left closed), with the user's aliases read from a users database.
// Its cost must grow as the data sets do: the processor time per data set at 1,000 data sets against
// 250, both sides in every round (judged as BenchJudge.h says); 1,000 data sets within two seconds.
//   scripts/bench.sh reports/bench_places
#include "BenchJudge.h"
#include "BenchMachine.h"
#include "UsersDbFixture.h"
#include "platform/Dialogs.h"
#include "platform/data/ADODataSet.h"
#include "reports/QuickRepExt.h"
#include "reports/ReportClasses.h"
#include "shell/ADODBLogic.h"
#include "shell/Globals.h"
#include "shell/ModalResult.h"
#include "shell/StartMode.h"
#include <QApplication>
#include <cstdio>

namespace {

constexpr int kSmall = 250;
constexpr int kLarge = 1000;
constexpr int kAliases = 20;

// A report of `count` queries, each on a PostgreSQL server of its own.
QString WriteReport(const QString& file, int count)
{
    TQuickRepExt report;
    report.SetName(QStringLiteral("PROJEKT"));
    for (int i = 0; i < count; ++i) {
        auto* q = new TADOQuery;
        report.InsertComponent(q);
        q->SetName(QStringLiteral("Dane%1").arg(i));
        q->SetConnectionString(
            QStringLiteral("Driver=PostgreSQL Unicode;Servername=10.%1.%2.1;Port=5432;Database=firma;UID=JAN")
                .arg(i / 250)
                .arg(i % 250));
        q->SetSQLText(QStringLiteral("select 1"));
    }
    report.SaveQR(file);
    return file;
}

// Processor time of reading the file and opening every data set, the question answered NIE; -1 when
// the question did not come once.
double OpenMs(const QString& file)
{
    platform::ScriptedDialogs dialogs;
    dialogs.answerResult(shell::mrNo);
    const long long start = bench::ProcessCpuMs();
    {
        TQuickRepExt report;
        report.SetName(QStringLiteral("PROJEKT"));
        report.LoadQR(file);
        for (TComponent* c : report.Components())
            if (auto* ds = qobject_cast<TCustomADODataSet*>(c->Object()))
                ds->Open();
    }
    const double ms = double(bench::ProcessCpuMs() - start);
    return dialogs.asked().size() == 1 ? ms : -1;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterReportClasses();
    testsupport::TempDir dir;
    testsupport::UsersDb users(dir);
    users.addUser({1, QStringLiteral("JAN"), QStringLiteral("tajne7"), {}, 1, 1, 1});
    shell::ResetStartValues();
    users.open(2);
    shell::Settings();
    for (int i = 0; i < kAliases; ++i)
        shell::ADOLogic()->AddAlias(QStringLiteral("ALIAS%1").arg(i),
                                    QStringLiteral("Driver=PostgreSQL Unicode;Servername=192.168.1.%1;Port=5432;"
                                                   "Database=firma")
                                        .arg(i + 1));
    shell::ADOLogic()->SaveAliases();
    const QString small = WriteReport(dir.file(QStringLiteral("male.rap")), kSmall);
    const QString large = WriteReport(dir.file(QStringLiteral("duze.rap")), kLarge);

    using bench::Kind;
    bench::Judge judge(QStringLiteral("bench_places"));
    judge.Declare({"places.open.per_data_set_ratio",
                   "report opened, places no alias names answered NIE, processor time per data set, 1,000 data "
                   "sets / 250",
                   Kind::CpuRatio, true, 1.5});
    judge.Declare({"places.open.cpu_1000", "report of 1,000 data sets opened, answered NIE, processor time", Kind::Cpu,
                   true, 2000, 1, QStringLiteral("ms")});
    bench::RunRounds(judge, 3, 8, [&](int round) {
        double smallMs = 0, largeMs = 0;
        if (round % 2 == 0) {
            smallMs = OpenMs(small);
            largeMs = OpenMs(large);
        } else {
            largeMs = OpenMs(large);
            smallMs = OpenMs(small);
        }
        if (smallMs <= 0 || largeMs < 0) {
            judge.Fail(QStringLiteral("the report was not opened with one question"));
            return false;
        }
        judge.AddSides(QStringLiteral("places.open.per_data_set_ratio"), largeMs / kLarge, smallMs / kSmall);
        judge.Add(QStringLiteral("places.open.cpu_1000"), largeMs);
        return true;
    });
    std::printf("%s\n", qPrintable(bench::LoadText()));
    const int status = judge.Finish();
    shell::FreeSettings();
    return status;
}
