#pragma once
// Judges, from the lines autoplay prints, whether each restart of a killed
// game opened a consistent saved state: the store undamaged (no torn save)
// and the state the last completed checkpoint left, or one saved after it
// (never one of the earlier checkpoints, never an earlier moment).
//
// Lines read: "autoplay: resume saved=T hash=H damage=D" (a run opening the
// folder) and "autoplay: stage NAME ok ... saved=T hash=H" (a checkpoint whose
// save is complete: the line is printed after the store committed it).

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace killtest {

class ResumeChecker {
public:
    /// Reads one line of a run's output; other lines are ignored.
    void readLine(const std::string& line);

    int getResumesChecked() const { return resumes_; }
    int getTornCount() const { return torn_; }
    int getLostCount() const { return lost_; }
    int getCheckpointCount() const { return checkpoints_; }
    /// One line per inconsistent restart, saying why.
    const std::vector<std::string>& getProblems() const { return problems_; }

private:
    using Save = std::pair<std::int32_t, std::string>;
    void checkResume(const Save& found, const std::string& damage);

    /// Checkpoints completed so far, in order; the last one is the newest.
    std::vector<Save> completed_;
    std::set<Save> earlier_;
    int resumes_ = 0;
    int torn_ = 0;
    int lost_ = 0;
    int checkpoints_ = 0;
    std::vector<std::string> problems_;
};

} // namespace killtest
