// Keeping ReportException quiet while steps run whose cause the user has already been told.
#pragma once

namespace shell {

// While one that is on lives, ReportException writes to the log instead of showing.
class QuietReports {
public:
    explicit QuietReports(bool on);
    ~QuietReports();
    QuietReports(const QuietReports&) = delete;
    QuietReports& operator=(const QuietReports&) = delete;

private:
    bool FOn;
};

} // namespace shell
