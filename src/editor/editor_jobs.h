#pragma once
// The editor's long work as plain functions of a snapshot: each runs on the editor's worker
// thread, touches no widget and no settings, and returns what changed. Errors come back as the
// outcome's message, never as an exception.
#include "core/encode_goal.h"
#include "editor/editor_types.h"
#include "imaging/effect_table.h"
#include "imaging/font_record.h"

#include <QImage>
#include <QLocale>
#include <QString>

#include <functional>

namespace vistrel::jobs {

// The compression probe of the snapshot's working picture against its input view. A set
// cancel flag ends it early with probeSuperseded.
JobOutcome probe(const EditorSnapshot& snapshot, ProbeParams params, const JobTokens& tokens);

// The probe of an output file kept from an earlier probe at the same quality and settings of
// the same picture (probe_cache.h): the file is decoded, not encoded again; the outcome is the
// probe's as if it had encoded it.
JobOutcome probeKeptFile(const EditorSnapshot& snapshot, ProbeParams params, SharedBytes file,
                         const JobTokens& tokens);

// Reads the file, refuses kinds other than JPEG, BMP and PNG, decodes, writes the working copy
// and probes. The outcome names the path for the caption as soon as the file was read; the
// source stream and pictures change only when the picture decoded and its working copy was
// written. A probe failure leaves the new picture in place and reports the encoder's message.
JobOutcome load(const EditorSnapshot& snapshot, const QString& path, ProbeParams params, const JobTokens& tokens);

// A pasted picture (any QImage, made 24-bit here) becomes the working picture and the input
// view; the source stream becomes its BMP size.
JobOutcome paste(const EditorSnapshot& snapshot, const QImage& pasted, ProbeParams params, const JobTokens& tokens);

// An effect without amount: working copy (the undo point), effect, show, probe.
JobOutcome effect(const EditorSnapshot& snapshot, EffectId id, ProbeParams params, const JobTokens& tokens);

// The amount panel's try-out: the effect at the amount on the working picture. With preview,
// the result is shown and probed and the working picture is read back from the working copy;
// without, the result stays the working picture unshown.
JobOutcome amountTry(const EditorSnapshot& snapshot, EffectId id, int amount, bool preview, ProbeParams params,
                     const JobTokens& tokens);

// The resize panel's resize to width x height (no undo point), show, probe.
JobOutcome resize(const EditorSnapshot& snapshot, int width, int height, ProbeParams params, const JobTokens& tokens);

// The copyright stamp: working copy, stamp with the given font (already carrying the record),
// show, probe. The font's colour may change (automatic colour); the outcome carries it back.
struct StampRequest {
    QString text;
    int position = 1;
    bool autoColour = false;
    StampFont font;
    int dpi = 96;
};
JobOutcome stamp(const EditorSnapshot& snapshot, const StampRequest& request, ProbeParams params,
                 const JobTokens& tokens);

// Undo: the working copy becomes the working picture, shown and probed.
JobOutcome undo(const EditorSnapshot& snapshot, ProbeParams params, const JobTokens& tokens);

// The working picture is shown in the input pane and probed.
JobOutcome showAndProbe(const EditorSnapshot& snapshot, ProbeParams params, const JobTokens& tokens);

// Fit to size: the largest quality whose output is at most maxBytes (quality 1 when none is),
// then the probe at that quality. The outcome carries the choice. With params.bestFormat the
// format is chosen too (best_format.h: the file within the size closest to the picture) and
// the outcome names it; a JPEG winner is then searched and written as a JPEG fit always is.
JobOutcome fitToSize(const EditorSnapshot& snapshot, qint64 maxBytes, ProbeParams params, const JobTokens& tokens);

// The same for any searched goal (a size, an SSIM or a score to reach): the goal's quality (and
// with params.bestFormat its format; with params.bestSubsampling its subsampling), then the
// probe of the file it chose.
JobOutcome reachGoal(const EditorSnapshot& snapshot, EncodeGoal goal, ProbeParams params, const JobTokens& tokens);

// The SSIM of the last probe's output against the input view, which its probe left for later
// (`left`: what the probe measured of it). Nothing when cancelled.
JobOutcome finishSsim(const EditorSnapshot& snapshot, const SsimProgress& left, const JobTokens& tokens);

// The perceptual score (SSIMULACRA 2) of the last probe's output against the input view,
// measured after its readouts on every usable processor. Nothing when cancelled.
JobOutcome finishScore(const EditorSnapshot& snapshot, const JobTokens& tokens);

// The difference map of the last probe's output against the input view; with scoreMap, the map
// of where its perceptual score is lost.
JobOutcome differenceMap(const EditorSnapshot& snapshot, bool scoreMap, const JobTokens& tokens);

// Writes the working copy of the working picture (the amount panel's undo point).
JobOutcome saveUndoPoint(const EditorSnapshot& snapshot);

// Writes the output to a file: Save writes the JPEG's bytes unchanged, the exports write it
// decompressed as BMP or PNG. When `expected` is given the probe's file must be of that format,
// or nothing is written (a probe in the new format that failed leaves the older file). A PNG's
// compression reports its progress (0..100, from any thread) and stops on the token.
JobOutcome writeOutput(const EditorSnapshot& snapshot, OutputFormat format, const QString& path,
                       std::optional<EncodeFormat> expected = std::nullopt, const CancelToken& cancel = {},
                       std::function<void(int percent)> progress = {});

} // namespace vistrel::jobs
