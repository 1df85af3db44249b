#pragma once

// Returns once a timer of intervalMs started now has ticked twice. Every
// timer of that interval started before the call has fired by then, coarse
// ones included, so a test can go on to check what came of it, or that
// nothing did. For intervals a test has lowered, never for real ones.
[[nodiscard]] bool waitPastInterval(int intervalMs);

// Returns once every event and zero-time call posted before the call has
// been delivered, and those they posted in turn, to a depth of `rounds`: a
// check after it sees what they left behind.
[[nodiscard]] bool waitPastPostedEvents(int rounds = 5);
