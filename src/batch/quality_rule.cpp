/*
 * Words the notice by the kind of goal that was missed; a fixed quality has nothing to miss and
 * gives an empty string.
 */
#include "batch/quality_rule.h"

namespace vistrel::batch {

QString missedGoalNotice(const QualityRule& rule, int quality) {
    switch (rule.goal) {
    case QualityRule::Goal::MaxBytes: {
        // A KB is 1024 bytes here: 204800 prints as "200 KB" but 204801 as "204801 bytes", so a
        // limit is never shown rounded.
        const QString size = rule.maxBytes % 1024 == 0 ? QStringLiteral("%1 KB").arg(rule.maxBytes / 1024)
                                                       : QStringLiteral("%1 bytes").arg(rule.maxBytes);
        return QStringLiteral("quality %1 is still larger than %2").arg(quality).arg(size);
    }
    case QualityRule::Goal::MinSsim:
        // QString::number is the C locale's spelling: a '.' separator for scripts.
        return QStringLiteral("quality %1 does not reach SSIM %2").arg(quality).arg(QString::number(rule.minSsim, 'f', 4));
    case QualityRule::Goal::MinScore:
        return QStringLiteral("quality %1 does not reach score %2")
            .arg(quality)
            .arg(QString::number(rule.minScore, 'f', 2));
    case QualityRule::Goal::Fixed:
        break;
    }
    return QString();
}

} // namespace vistrel::batch
