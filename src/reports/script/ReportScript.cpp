/*
 * Runs the report's script, kept in a memo of the report, and supplies the routines the script can
 * call. HostRoutines is the one table behind both the declarations given to the compiler for the
 * unit SYSTEM and the functions each TReportScript executor registers. Before a run,
 * ExecuteScriptGeneric records the calling object and its report in the shared ScriptRunState;
 * routines such as GetDataSetInt and Show reach the report only through it. bindScript hooks the
 * report's and bands' BeforePrint to the script. TReportScript records each control the script
 * enables or disables, so RestoreEffects can put their designed state back at a new generation or
 * on an error.
 */
#include "reports/script/ReportScript.h"
#include "engine/model/QRBands.h"
#include "engine/model/QRError.h"
#include "platform/Dialogs.h"
#include "platform/data/DataSet.h"
#include "reports/QRExtPrintables.h"
#include "reports/QuickRepExt.h"
#include "script/ScriptCompiler.h"
#include "shell/Banner.h"
#include "shell/Komunikaty.h"
#include "shell/ModalResult.h"
#include <QApplication>
#include <QLoggingCategory>
#include <algorithm>

namespace {

// Debug output of the script runs, off unless switched on (QT_LOGGING_RULES).
Q_LOGGING_CATEGORY(lcScript, "tolvidar.reports.script", QtInfoMsg)

using script::EScriptError;
using script::TScriptValue;

// The declarations of the unit SYSTEM, in this order, with the routines behind them.
struct HostRoutine {
    // The text handed to the compiler when a script uses SYSTEM.
    const char* declaration;
    // The upper-case name the executor registers the routine under.
    const char* name;
    script::TScriptExecutor::THostFunction function;
};

const std::vector<HostRoutine>& HostRoutines()
{
    // Built once and shared by the compiler hook and every executor.
    static const std::vector<HostRoutine> routines{
        {"procedure ShowMessage(Data: string)", "SHOWMESSAGE",
         [](const TScriptValue* a) {
             // Arguments arrive in the order of the declaration's parameters.
             ScriptShowMessage(a[0].s);
             return TScriptValue();
         }},
        {"procedure Show(Data: string)", "SHOW",
         [](const TScriptValue* a) {
             ScriptShow(a[0].s);
             return TScriptValue();
         }},
        {"procedure Hide(Data: string)", "HIDE",
         [](const TScriptValue* a) {
             ScriptHide(a[0].s);
             return TScriptValue();
         }},
        {"function GetProp(ObjectName: string;PropName:string):string", "GETPROP",
         [](const TScriptValue* a) { return TScriptValue::String(ScriptGetProp(a[0].s, a[1].s)); }},
        {"function GetDataSetInt(FieldName:string):integer", "GETDATASETINT",
         [](const TScriptValue* a) { return TScriptValue::Integer(ScriptGetDataSetInt(a[0].s)); }},
        {"function GetDataSetStr(FieldName:string):string", "GETDATASETSTR",
         [](const TScriptValue* a) { return TScriptValue::String(ScriptGetDataSetStr(a[0].s)); }},
        {"function GetCaller():string", "GETCALLER",
         [](const TScriptValue*) { return TScriptValue::String(ScriptGetCaller()); }},
    };
    return routines;
}

// The main data set of the report whose script runs, or nullptr.
TDataSet* MainDataSet()
{
    // This is the report set by the last ExecuteScriptGeneric; before any run there is none.
    const TQuickRepExt* report = ScriptRunState().report;
    return report ? report->DataSet() : nullptr;
}

void SetControlEnabled(const QString& name, bool enabled)
{
    TQuickRepExt* report = ScriptRunState().report;
    if (!report)
        return;
    // The change goes through the report's script so it is recorded for RestoreEffects. An unknown
    // name is ignored.
    if (TComponent* c = report->FindComponent(name))
        report->Script().SetEnabled(c->Object(), enabled);
}

} // namespace

// ---- run state and host routines -----------------------------------------------------------

TScriptRunState& ScriptRunState()
{
    static TScriptRunState state;
    return state;
}

bool ScriptCompilerOnUses(script::TScriptCompiler& Sender, const QString& Name)
{
    // Any unit other than SYSTEM is left to the compiler as unknown.
    if (Name.compare(QLatin1String("SYSTEM"), Qt::CaseInsensitive) != 0)
        return false;
    for (const HostRoutine& r : HostRoutines())
        Sender.AddDeclaration(QString::fromLatin1(r.declaration));
    return true;
}

void ScriptShowMessage(const QString& Data)
{
    TQuickRepExt* report = ScriptRunState().report;
    // NoteMessage counts messages since ResetMessages. Without a report the count is 0, so the
    // message is always plain.
    const int shown = report ? report->Script().NoteMessage() : 0;
    if (shown <= TReportScript::PlainMessages) {
        platform::showMessage(QApplication::activeWindow(), shell::kAppTitle, Data);
        return;
    }
    // A script that shows a message for every row would keep the user answering them: from
    // the first few on, each message offers to stop.
    const QString text =
        Data + QStringLiteral("\r\n\r\nTo %1. komunikat skryptu raportu. Przerwać tworzenie raportu?").arg(shown);
    // Answering yes throws EQRCancelled, which ends the report generation.
    if (shell::ShowMessageDialog(shell::kAppTitle, text, QStringLiteral("P"), 6) == shell::mrYes)
        throw EQRCancelled();
}

void ScriptShow(const QString& Data)
{
    SetControlEnabled(Data, true);
}

void ScriptHide(const QString& Data)
{
    SetControlEnabled(Data, false);
}

QString ScriptGetProp(const QString&, const QString&)
{
    return QStringLiteral("NOT FINISHED");
}

int ScriptGetDataSetInt(const QString& FieldName)
{
    const TDataSet* ds = MainDataSet();
    // Without a report these return 0 or an empty string.
    return ds ? ds->FieldByName(FieldName)->AsInteger() : 0;
}

QString ScriptGetDataSetStr(const QString& FieldName)
{
    const TDataSet* ds = MainDataSet();
    return ds ? ds->FieldByName(FieldName)->AsString() : QString();
}

QString ScriptGetCaller()
{
    const QObject* caller = ScriptRunState().caller;
    // "ERROR" is returned when no caller has been recorded.
    if (!caller)
        return QStringLiteral("ERROR");
    const TComponent* c = AsComponent(caller);
    // A component gives its component name; any other object gives its Qt objectName.
    return c ? c->Name() : caller->objectName();
}

TQRMemoExt* FindScriptMemo(const TQuickRepExt& report)
{
    const TComponent* c = report.FindComponent(ScriptMemoName);
    return c ? qobject_cast<TQRMemoExt*>(const_cast<TComponent*>(c)->Object()) : nullptr;
}

TQRMemoExt* EnsureScriptMemo(TQuickRepExt& report)
{
    // If a component already has the name, no memo is made. The result is that component as a
    // memo, or nullptr when it is not a memo.
    if (report.FindComponent(ScriptMemoName))
        return FindScriptMemo(report);
    auto* memo = new TQRMemoExt;
    report.InsertComponent(memo);
    memo->SetName(ScriptMemoName);
    memo->SetVisible(false);
    memo->SetBounds(0, 0, 1, 1);
    memo->SetParentComponent(&report);
    // A new memo starts with an empty program body.
    memo->SetLines({QStringLiteral("begin"), QString(), QStringLiteral("end.")});
    return memo;
}

QString ScriptErrorText(const EScriptError& error)
{
    const QString what = error.ErrorKind() == EScriptError::Compile ? QStringLiteral("Błąd kompilacji skryptu")
                                                                    : QStringLiteral("Błąd wykonania skryptu");
    // A line of 0 or less carries no position, so only the kind and message are shown.
    if (error.Line() <= 0)
        return what + QStringLiteral(": ") + error.Message();
    return QStringLiteral("%1 w wierszu %2, kolumnie %3: %4")
        .arg(what)
        .arg(error.Line())
        .arg(error.Column())
        .arg(error.Message());
}

// ---- the report's script state ----------------------------------------------------------------

TReportScript::TReportScript()
{
    // Each report's executor registers every host routine under its upper-case name.
    for (const HostRoutine& r : HostRoutines())
        FExecutor.RegisterFunction(QString::fromLatin1(r.name), r.function);
}

TQRMemoExt* TReportScript::Memo(const TQuickRepExt& report)
{
    // The look-up is done once and kept.
    if (!FMemoKnown) {
        FMemo = FindScriptMemo(report);
        FMemoKnown = true;
    }
    // A memo renamed since the look-up no longer holds the script.
    if (FMemo && FMemo->Name() != ScriptMemoName)
        FMemo = FindScriptMemo(report);
    return FMemo;
}

void TReportScript::Run(const QStringList& lines)
{
    // FCompiled is cleared before compiling, so a compile that throws leaves it false and the next
    // Run compiles again.
    if (!FCompiled || lines != FLines) {
        FCompiled = false;
        script::TScriptCompiler compiler;
        compiler.SetOnUses(ScriptCompilerOnUses);
        FExecutor.LoadProgram(compiler.Compile(lines.join(QLatin1Char('\n'))));
        FLines = lines;
        FCompiled = true;
    }
    FExecutor.RunMain();
}

void TReportScript::SetEnabled(QObject* control, bool enabled)
{
    auto* printable = qobject_cast<TQRPrintable*>(control);
    auto* band = qobject_cast<TQRCustomBand*>(control);
    if (!printable && !band)
        return;
    const bool was = printable ? printable->Enabled() : band->Enabled();
    // A control already in the asked state is neither changed nor recorded.
    if (was == enabled)
        return;
    // Only the first change of a control is recorded, with its state before it. Enabling and then
    // disabling still restores the designed state.
    const bool known = std::any_of(FChanged.begin(), FChanged.end(),
                                   [control](const auto& c) { return c.first == control; });
    if (!known)
        FChanged.emplace_back(control, was);
    if (printable)
        printable->SetEnabled(enabled);
    else
        band->SetEnabled(enabled);
}

void TReportScript::RestoreEffects()
{
    // Controls that are no longer a printable or a band are skipped.
    for (const auto& [control, enabled] : FChanged) {
        if (auto* printable = qobject_cast<TQRPrintable*>(control.data()))
            printable->SetEnabled(enabled);
        else if (auto* band = qobject_cast<TQRCustomBand*>(control.data()))
            band->SetEnabled(enabled);
    }
    FChanged.clear();
}

void TReportScript::Fail(const EScriptError& error)
{
    // Effects are undone before the error is shown, so the report is back as designed.
    RestoreEffects();
    if (OnError)
        OnError(error);
    else
        platform::showMessage(QApplication::activeWindow(), shell::kAppTitle, ScriptErrorText(error));
    // Always throws after reporting, so the caller's generation stops.
    throw EScriptAborted(error);
}

// ---- the report's handlers ----------------------------------------------------------------------

TReportScript& TQuickRepExt::Script()
{
    // Created on first use.
    if (!FScript)
        FScript = std::make_unique<TReportScript>();
    return *FScript;
}

void TQuickRepExt::bindScript(QObject* Sender, bool& PrintReport)
{
    auto* report = qobject_cast<TQuickRepExt*>(Sender);
    if (!report)
        return;
    // The report's BeforePrint becomes ExecuteScript, so every later generation first undoes
    // effects and resets the message count.
    report->BeforePrint = [report](QObject* s, bool& p) { report->ExecuteScript(s, p); };
    report->Script().ForgetMemo();
    for (TComponent* c : report->Components()) {
        auto* band = qobject_cast<TQRCustomBand*>(c->Object());
        if (!band)
            continue;
        band->BeforePrint = [report](QObject* s, bool& p) { report->ExecuteScript_band(s, p); };
        qCDebug(lcScript) << band->Name();
        // During binding, the script runs once for each band, with that band as the caller.
        ExecuteScriptGeneric(band, PrintReport);
    }
}

void TQuickRepExt::ExecuteScript(QObject* Sender, bool& PrintReport)
{
    // Every generation starts from the report as designed.
    if (auto* report = qobject_cast<TQuickRepExt*>(Sender)) {
        // Effects and the message count are reset before binding, which runs the script for the
        // bands.
        report->Script().RestoreEffects();
        report->Script().ResetMessages();
    }
    bindScript(Sender, PrintReport);
    ExecuteScriptGeneric(Sender, PrintReport);
}

void TQuickRepExt::ExecuteScript_band(QObject* Sender, bool& PrintReport)
{
    ExecuteScriptGeneric(Sender, PrintReport);
}

void TQuickRepExt::ExecuteScriptGeneric(QObject* Sender, bool& /*PrintReport*/)
{
    TScriptRunState& state = ScriptRunState();
    state.caller = Sender;
    auto* report = qobject_cast<TQuickRepExt*>(Sender);
    // A band's parent is tried when the sender is not itself a report.
    if (!report && Sender)
        report = qobject_cast<TQuickRepExt*>(Sender->parent());
    if (!report)
        return;
    state.report = report;
    TReportScript& s = report->Script();
    if (s.Suppressed())
        return;
    const TQRMemoExt* memo = s.Memo(*report);
    if (!memo)
        return;
    try {
        s.Run(memo->Lines());
    } catch (const EScriptError& e) {
        // Fail reports the error and throws EScriptAborted; other exceptions pass through
        // unchanged.
        s.Fail(e);
    }
}
