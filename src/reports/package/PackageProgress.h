// The progress window of package work (the program's progress holder): the table or data set,
// the row and the bar.
#pragma once
#include <QElapsedTimer>
#include <QString>
#include <functional>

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

// Told of the rows a package's table copy has reached, as the progress window is (at most every 25 ms);
// the checking process tells its caller so. An empty one tells nobody.
void SetPackageRowListener(std::function<void(int row)> listener);

} // namespace olp
