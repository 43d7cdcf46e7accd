#pragma once

// The range of page sizes an album may have: what the New Project dialog
// and the project properties accept, and what a project file read from
// disk is held to.

inline constexpr int kMinPageSide = 100;
inline constexpr int kMaxPageSide = 5000;
