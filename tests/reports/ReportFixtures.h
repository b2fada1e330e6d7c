// Reports built for the tests, and a property-by-property comparison of two reports.
#pragma once
#include "platform/Dialogs.h"
#include "reports/QuickRepExt.h"
#include <functional>
#include <memory>

namespace shell {
class TfrmMain;
}

// A report holding one control of every class a report may hold, data sets with a
// master/detail link, a chart with a series and the script memo.
std::unique_ptr<TQuickRepExt> MakeFullReport();

// A report with a title band and `count` labels spread over detail bands.
std::unique_ptr<TQuickRepExt> MakeLargeReport(int count);

// Saves a report with two bands, two labels on the first, to path; returns path.
QString WriteTwoBandReport(const QString& path);

// Saves a report listing one field of a query (named dataSet) over the connection string to path;
// returns path.
QString SaveListReport(const QString& path, const QString& dataSet, const QString& connection, const QString& sql,
                       const QString& field);

// Adds a test failure for every difference between the two reports: components,
// classes, parents and every published property (references by name).
void ExpectSameReport(const TQuickRepExt& expected, const TQuickRepExt& actual);

// Runs `open`, which shows the modal preview, and returns the text dump of the pages it shows
// (without geometry); the preview is closed at once. Empty when no preview came up.
QString ShownPreview(const std::function<void()>& open, QString* status = nullptr);

// A main window (not shown) with its choice menus and the command form; the designer windows
// and the hooks go with it.
struct MainWindowFixture {
    MainWindowFixture();
    ~MainWindowFixture();
    // Runs a command of the command form, failing the test when it is not registered.
    static void Run(const char* name, QObject* sender = nullptr);
    // The new-report command with the wizard's empty report chosen.
    static void NewReport();
    std::unique_ptr<shell::TfrmMain> main;
};

// Answers a window of our own that asks through the dialog seam: work gets the window (of class
// D) and presses its buttons; the answer is the window's modal result.
template <class D>
std::function<platform::Answer(const platform::Question&)> Working(std::function<void(D&)> work)
{
    return [work = std::move(work)](const platform::Question& q) {
        auto* window = qobject_cast<D*>(q.details.value(QStringLiteral("dialog")).template value<QObject*>());
        if (!window)
            return platform::Answer{};
        work(*window);
        return platform::Answer{window->result(), {}, {}};
    };
}
