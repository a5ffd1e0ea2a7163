#pragma once
// How a batch picks each file's quality: the goal of core's encode-for-a-goal (a fixed
// quality, a size, or a look to reach), and the notice a run prints for a goal a file missed.
#include "core/encode_goal.h"

#include <QString>

namespace vistrel::batch {

using QualityRule = EncodeGoal;

// The one-line notice for a goal the chosen quality did not meet: "quality 1 is still larger
// than 200 KB", "quality 100 does not reach SSIM 0.9990", "quality 100 does not reach score
// 95.00". Sizes of whole kilobytes are given in KB, others in bytes; the SSIM has four
// decimals, the score two, and a '.' whatever the locale.
QString missedGoalNotice(const QualityRule& rule, int quality);

} // namespace vistrel::batch
