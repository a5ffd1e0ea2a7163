/*
 * Chooses by the measure given: measureLook runs the matching comparison, while lookOf and setLook
 * read and write the matching field of a QualityChoice, so a figure has to be read back with the
 * measure it was stored under.
 */
#include "core/look_measure.h"

#include "core/quality_search.h"
#include "core/ssim.h"
#include "core/ssimulacra2.h"

namespace vistrel {

double measureLook(LookMeasure measure, const Picture& reference, const Picture& candidate, int threads,
                   const std::atomic<bool>* cancel) {
    switch (measure) {
    case LookMeasure::Score:
        return ssimulacra2(reference, candidate, threads, cancel);
    // With no default label, a compiler that checks switches can point out an enumerator left out
    // here; Ssim is served by the return after the switch.
    case LookMeasure::Ssim:
        break;
    }
    return structuralSimilarity(reference, candidate, threads, cancel);
}

double lookOf(const QualityChoice& choice, LookMeasure measure) {
    switch (measure) {
    case LookMeasure::Score:
        return choice.score;
    case LookMeasure::Ssim:
        break;
    }
    return choice.ssim;
}

void setLook(QualityChoice& choice, LookMeasure measure, double figure) {
    switch (measure) {
    case LookMeasure::Score:
        choice.score = figure;
        return;
    case LookMeasure::Ssim:
        break;
    }
    choice.ssim = figure;
}

} // namespace vistrel
