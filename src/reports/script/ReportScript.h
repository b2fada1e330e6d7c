// The report's script: the lines of its memo "QR_SCRIPT", run before the report and before
// every band prints (TQuickRepExt::ExecuteScript and friends), with the seven host routines
// the script reaches through the unit SYSTEM. A script touches nothing but those routines and
// the report's own controls and main data set.
#pragma once
#include "script/ScriptExecutor.h"
#include <QPointer>
#include <QStringList>
#include <functional>
#include <stdexcept>

class QObject;
class TQRMemoExt;
class TQuickRepExt;
namespace script {
class TScriptCompiler;
}

inline const QString ScriptMemoName = QStringLiteral("QR_SCRIPT");

// The run state: the report whose script runs and the control whose event started the latest
// run. Set at the start of every run and kept until the next one.
struct TScriptRunState {
    QPointer<TQuickRepExt> report;
    QPointer<QObject> caller;
};
TScriptRunState& ScriptRunState();

// The unit handler: "SYSTEM" gets the seven declarations; any other unit is unknown.
bool ScriptCompilerOnUses(script::TScriptCompiler& Sender, const QString& Name);

// The host routines behind the declarations, working on the run state.
// ShowMessage asks, after the first few messages of a generation, whether to stop it; a stop
// throws EQRCancelled out of the run.
void ScriptShowMessage(const QString& Data);
void ScriptShow(const QString& Data);
void ScriptHide(const QString& Data);
QString ScriptGetProp(const QString& ObjectName, const QString& PropName);
int ScriptGetDataSetInt(const QString& FieldName);
QString ScriptGetDataSetStr(const QString& FieldName);
QString ScriptGetCaller();

// The report's script memo; nullptr when the report has none (or the component of that name is
// not a memo).
TQRMemoExt* FindScriptMemo(const TQuickRepExt& report);
// The script memo, created when missing: invisible, 1 by 1 pixels at (0, 0) on the report, with
// an empty script. nullptr when a component of that name is not a memo.
TQRMemoExt* EnsureScriptMemo(TQuickRepExt& report);

// "Błąd kompilacji skryptu w wierszu 3, kolumnie 5: Nieznany identyfikator 'x'".
QString ScriptErrorText(const script::EScriptError& error);

// Thrown out of a run (and so out of the report's generation) after a script error was
// reported; the report's controls are back as the design has them.
class EScriptAborted : public std::runtime_error {
public:
    explicit EScriptAborted(const script::EScriptError& error) : std::runtime_error(error.what()), FError(error) {}
    const script::EScriptError& Error() const { return FError; }

private:
    script::EScriptError FError;
};

// What a report keeps for its script between runs: the compiled program of the current text,
// the controls whose Enabled flag the script changed, and how errors are reported.
class TReportScript {
public:
    TReportScript();
    TReportScript(const TReportScript&) = delete;
    TReportScript& operator=(const TReportScript&) = delete;

    // The memo the runs of a generation use; looked up again after ForgetMemo.
    TQRMemoExt* Memo(const TQuickRepExt& report);
    void ForgetMemo() { FMemoKnown = false; }

    // One run of the script text; compiles only when the text changed since the last run.
    // Throws EScriptError.
    void Run(const QStringList& lines);

    // Sets a control's Enabled flag, remembering the design's value the first time.
    void SetEnabled(QObject* control, bool enabled);
    // Puts back every Enabled flag the script changed.
    void RestoreEffects();

    // Reports the error (OnError, or the plain message box), puts the controls back and throws
    // EScriptAborted.
    [[noreturn]] void Fail(const script::EScriptError& error);
    std::function<void(const script::EScriptError&)> OnError;

    // Messages the script showed since the report's generation started; counting one more
    // returns the count. After PlainMessages, each message asks whether to stop.
    static constexpr int PlainMessages = 10;
    int NoteMessage() { return ++FMessages; }
    void ResetMessages() { FMessages = 0; }

    // While suppressed, runs do nothing (the preview regenerated without the script).
    bool Suppressed() const { return FSuppressed > 0; }
    struct Suppress {
        TReportScript& s;
        explicit Suppress(TReportScript& script) : s(script) { ++s.FSuppressed; }
        ~Suppress() { --s.FSuppressed; }
    };

private:
    script::TScriptExecutor FExecutor;
    QStringList FLines;
    bool FCompiled = false;
    QPointer<TQRMemoExt> FMemo;
    bool FMemoKnown = false;
    std::vector<std::pair<QPointer<QObject>, bool>> FChanged;
    int FSuppressed = 0;
    int FMessages = 0;
};
