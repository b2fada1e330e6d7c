// The progress window of package work (the program's progress holder): the table or data set,
// the row and the bar.
#pragma once
#include <QElapsedTimer>
#include <QString>

namespace shell {
class TFormProgress;
}

namespace olp {

// Shown while it lives. Pending events are handled every tenth row, at most every 25 ms, without
// the user's input (the report must not change or close meanwhile).
class TPackageProgress {
public:
    // count < 0: the number of rows is not known beforehand.
    TPackageProgress(const QString& table, int count);
    ~TPackageProgress();
    TPackageProgress(const TPackageProgress&) = delete;
    TPackageProgress& operator=(const TPackageProgress&) = delete;

    void Row(int row);

private:
    QString RowText(int row) const;

    shell::TFormProgress* FForm;
    int FCount;
    QElapsedTimer FClock;
};

} // namespace olp
