#pragma once
// Judges, from the lines autoplay prints, whether each restart of a killed
// game opened a consistent saved state: the store undamaged (no torn save)
// and the state the last completed checkpoint left, or one saved after it
// (never one of the earlier checkpoints, never an earlier moment); and that
// no finished chapter or conversation was left unsaved, so none is lost.
//
// Lines read: "autoplay: resume saved=T hash=H damage=D" (a run opening the
// folder), "autoplay: stage NAME ok ... saved=T hash=H" (a checkpoint whose
// save is complete: the line is printed after the store committed it) and
// "autoplay: finished KIND NAME kept=K saved=T hash=H" (a chapter or
// conversation has just ended; K says whether the store holds its end:
// "yes", "no", or "tutorial" while the tutorial's state is not saved). A
// finished line is a checkpoint too: no later restart may open a state older
// than it.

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
    /// Chapters and conversations that ended, and those whose end the store did not hold.
    int getFinishedCount() const { return finished_; }
    int getUnsavedFinishCount() const { return unsavedFinishes_; }
    /// One line per inconsistent restart, saying why.
    const std::vector<std::string>& getProblems() const { return problems_; }

private:
    using Save = std::pair<std::int32_t, std::string>;
    void checkResume(const Save& found, const std::string& damage);
    void checkFinish(const std::string& line, const std::string& kept);

    /// Checkpoints completed so far, in order; the last one is the newest.
    std::vector<Save> completed_;
    std::set<Save> earlier_;
    int resumes_ = 0;
    int torn_ = 0;
    int lost_ = 0;
    int checkpoints_ = 0;
    int finished_ = 0;
    int unsavedFinishes_ = 0;
    std::vector<std::string> problems_;
};

} // namespace killtest
