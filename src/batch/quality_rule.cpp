#include "batch/quality_rule.h"

namespace vistrel::batch {

QualityRule QualityRule::largestWithin(std::int64_t maxBytes) {
    QualityRule rule;
    rule.goal = Goal::MaxBytes;
    rule.maxBytes = maxBytes;
    return rule;
}

QualityRule QualityRule::smallestReaching(double minSsim) {
    QualityRule rule;
    rule.goal = Goal::MinSsim;
    rule.minSsim = minSsim;
    return rule;
}

QualityChoice chooseQuality(const Picture& picture, const QualityRule& rule, const JpegEncoding& encoding,
                            const std::atomic<bool>* cancel, int ssimThreads, ChosenEncode* kept) {
    switch (rule.goal) {
    case QualityRule::Goal::MaxBytes:
        return rule.bestSubsampling
                   ? largestQualityWithinAnySubsampling(picture, rule.maxBytes, encoding, cancel, ssimThreads, kept)
                   : largestQualityWithin(picture, rule.maxBytes, encoding, cancel, kept);
    case QualityRule::Goal::MinSsim:
        return rule.bestSubsampling
                   ? smallestQualityReachingAnySubsampling(picture, rule.minSsim, encoding, cancel, ssimThreads, kept)
                   : smallestQualityReaching(picture, rule.minSsim, encoding, cancel, ssimThreads, kept);
    case QualityRule::Goal::Fixed:
        break;
    }
    QualityChoice choice;
    choice.quality = rule.quality < 1 ? 1 : rule.quality;
    choice.reached = true;
    choice.subsampling = encoding.subsampling;
    return choice;
}

QString missedGoalNotice(const QualityRule& rule, int quality) {
    switch (rule.goal) {
    case QualityRule::Goal::MaxBytes: {
        const QString size = rule.maxBytes % 1024 == 0 ? QStringLiteral("%1 KB").arg(rule.maxBytes / 1024)
                                                       : QStringLiteral("%1 bytes").arg(rule.maxBytes);
        return QStringLiteral("quality %1 is still larger than %2").arg(quality).arg(size);
    }
    case QualityRule::Goal::MinSsim:
        // QString::number is the C locale's spelling: a '.' separator for scripts.
        return QStringLiteral("quality %1 does not reach SSIM %2").arg(quality).arg(QString::number(rule.minSsim, 'f', 4));
    case QualityRule::Goal::Fixed:
        break;
    }
    return QString();
}

} // namespace vistrel::batch
