/*
 * Builds a JobOutcome from an EditorSnapshot for the editor's jobs, leaving the snapshot itself
 * unchanged. Jobs that change pixels work on a copy of the working picture and, unless they return
 * early, pass it to showAndProbeInto, which puts it in the outcome before probeInto encodes and
 * measures it. probeInto turns a cancel into probeSuperseded and a failure into a message, so
 * pictures already in the outcome survive both. A probe leaves SSIM and score open, and finishSsim
 * and finishScore fill them in from a later snapshot that carries the output. The working copy on
 * disk is the one undo point: load, effect, stamp and saveUndoPoint write it, while undo and the
 * amount preview read it back.
 */
#include "editor/editor_jobs.h"

#include "core/background_task.h"
#include "core/bmp_writer.h"
#include "core/compression_probe.h"
#include "core/encode_format.h"
#include "core/encode_goal.h"
#include "core/error.h"
#include "core/ssimulacra2.h"
#include "core/format_probe.h"
#include "core/format_registry.h"
#include "core/jpeg_codec.h"
#include "core/memory_trim.h"
#include "core/photo_load.h"
#include "core/picture_file.h"
#include "core/picture_kind.h"
#include "core/probe_texts.h"
#include "core/quality_search.h"
#include "imaging/picture_qimage.h"
#include "imaging/resize.h"
#include "imaging/stamp.h"

#include <QFileInfo>


namespace vistrel::jobs {

namespace {

// Rounds down: 1023 bytes give 0 and 2,500,000 give 2441. Dividing before narrowing to int lets
// sizes above 2 GB through.
int wholeKb(qint64 bytes) { return int(bytes / 1024); }

// Starts writing the working copy on a task of its own, so the disk write overlaps the pixel
// work that follows it. waitAndRethrow() on the task rethrows a write failure.
void startWorkingCopy(BackgroundTask& task, const QString& path, SharedPicture picture) {
    // The lambda holds its own path and a share of the picture, so both outlive the caller's
    // variables. The task reads the pixels while the caller goes on, so the caller must change a
    // copy, not this picture.
    task.start([path, picture](const CancelToken&) { writeWorkingCopy(path, *picture); });
}

// The heat map of output against inputView; null when it cannot be made (sizes differ, no
// memory). Cancelled passes through.
SharedDifferenceMap differenceMapOf(const Picture& inputView, const Picture& output, bool scoreMap,
                                    const CancelToken& cancel) {
    try {
        if (scoreMap) {
            Ssimulacra2Map map;
            ssimulacra2(inputView, output, 0, cancel.flag(), &map);
            return std::make_shared<const DifferenceMap>(makeScoreHeatMap(map, cancel.flag()));
        }
        return std::make_shared<const DifferenceMap>(makeDifferenceMap(inputView, output, cancel.flag()));
    } catch (const Cancelled&) {
        // Listed before the general handler so that a cancel is not mistaken for a map that could
        // not be made.
        throw;
    } catch (const std::exception&) {
        return nullptr;
    }
}

// The metadata an output of the working picture carries, as the "meta" setting chooses.
SharedMetadata outputMetadataOf(const SharedMetadata& source, const Picture& working, MetaKeep keep) {
    // Null stands for "no metadata" throughout, so callers can pass written.get() straight to an
    // encoder.
    if (!source || source->empty())
        return nullptr;
    // The size comes from the working picture, which is the one encoded, and not from the input
    // view, which may differ from it.
    return std::make_shared<const PhotoMetadata>(
        metadataForOutput(*source, keep, working.width(), working.height()));
}

// Runs `probe` against `inputView` into the outcome: its figures, or the encoder's message, or
// superseded when a newer request arrived meanwhile. `written` is the metadata the output
// carries.
template <typename Probe>
void probeInto(JobOutcome& out, const Picture& inputView, int inputKb, ProbeParams params,
               const SharedMetadata& written, const CancelToken& cancel, Probe probe) {
    // The handlers below keep failures of the encode and the measuring inside this function. A
    // caller that has already stored pictures in the outcome therefore keeps them and only gains a
    // message or the superseded mark.
    try {
        ProbeResult result = probe(inputView);
        // From here on this name hides the callable, which has already run.
        ProbeOutcome probe;
        probe.jpeg = std::make_shared<const Bytes>(std::move(result.jpeg));
        probe.metadata = written;
        // An empty decoded picture means the file was made but could not be read back.
        // probe.decoded then stays null, which also switches off the pending score, the pending
        // SSIM and the map below, while the size figures remain.
        if (!result.decoded.empty())
            probe.decoded = share(std::move(result.decoded));
        // The quality shown is the one in params, so a caller that searched for a quality must put
        // it there first, as reachGoal does.
        probe.figures = {params.quality, inputKb, result.outputKb, result.colour, result.ratioText,
                         result.differenceText, result.ssim};
        // The score follows the readouts, as work of its own (finishScore).
        probe.figures.scorePending = probe.decoded != nullptr;
        // What was measured of the SSIM so far travels with the outcome, so that finishSsim can
        // continue from it instead of starting again.
        if (result.ssimLeft && probe.decoded) {
            probe.figures.ssimPending = true;
            probe.ssimLeft = std::make_shared<const SsimProgress>(std::move(*result.ssimLeft));
        }
        // A map that was asked for but cannot be made is stored as null; one that was not asked
        // for leaves the field alone. A cancel while the map is made drops the whole probe, since
        // the probe is stored only after this step.
        if (params.differenceMap)
            out.differenceMap =
                probe.decoded ? differenceMapOf(inputView, *probe.decoded, params.scoreMap, cancel) : nullptr;
        out.probe = std::move(probe);
    } catch (const Cancelled&) {
        out.probe.reset();
        out.probeSuperseded = true;
    } catch (const std::exception& e) {
        out.error = QString::fromUtf8(e.what());
    }
    // Reached after success, cancel and failure alike, when the locals of the try block are
    // already gone and their memory can be given back.
    trimMemory();
}

// Probes `working` at the quality of params.
void probeInto(JobOutcome& out, const Picture& working, const Picture& inputView, int inputKb, ProbeParams params,
               const SharedMetadata& metadata, const CancelToken& cancel) {
    // Held in a local for the whole call because the encoder gets only the raw pointer from
    // written.get(). The same object is stored in the outcome, so the metadata reported is the
    // metadata written.
    const SharedMetadata written = outputMetadataOf(metadata, working, params.keep);
    probeInto(out, inputView, inputKb, params, written, cancel, [&](const Picture& view) {
        // Encodes the working picture but compares the result with the view. ProbeSsim::Later lets
        // the readouts appear before the full SSIM is known.
        return runFormatProbe(params.format, working, view, params.quality, params.encoding, inputKb, QLocale(),
                              cancel.flag(), written.get(), params.effort, ProbeSsim::Later);
    });
}

// Shows `changed` as the new working picture and input view, then probes it.
void showAndProbeInto(JobOutcome& out, SharedPicture changed, int inputKb, ProbeParams params,
                      const SharedMetadata& metadata, const CancelToken& cancel) {
    // Both fields share one picture, without copying pixels. They are set before the probe so that
    // the new picture is shown even when its encode fails or is superseded.
    out.working = changed;
    out.inputView = changed;
    probeInto(out, *changed, *changed, inputKb, params, metadata, cancel);
}

QString messageOf(const std::exception& e) { return QString::fromUtf8(e.what()); }

} // namespace

JobOutcome probe(const EditorSnapshot& snapshot, ProbeParams params, const JobTokens& tokens) {
    const CancelToken& cancel = tokens.probe;
    JobOutcome out;
    // Without a working picture the outcome stays empty, which is not an error.
    if (!snapshot.working)
        return out;
    // An empty picture stands in when there is no input view, so the probe has something to refer
    // to and the encode still runs. Being static, it outlives each call.
    static const Picture none;
    const Picture& shown = snapshot.inputView ? *snapshot.inputView : none;
    probeInto(out, *snapshot.working, shown, snapshot.inputKb, params, snapshot.metadata, cancel);
    return out;
}

JobOutcome probeKeptFile(const EditorSnapshot& snapshot, ProbeParams params, SharedBytes file,
                         const JobTokens& tokens) {
    const CancelToken& cancel = tokens.probe;
    JobOutcome out;
    if (!snapshot.working || !file)
        return out;
    static const Picture none;
    // The kept file was made with these same settings, so working the metadata out again describes
    // what the file already carries.
    const SharedMetadata written = outputMetadataOf(snapshot.metadata, *snapshot.working, params.keep);
    probeInto(out, snapshot.inputView ? *snapshot.inputView : none, snapshot.inputKb, params, written, cancel,
              [&](const Picture& inputView) {
                  ProbeResult result;
                  // Copied, because probeInto moves the bytes out of the result and the kept file
                  // must stay whole for its other holders.
                  result.jpeg = *file;
                  try {
                      result.decoded = decodeEncoded(params.format, *file, cancel.flag());
                  } catch (const Cancelled&) {
                      // Passed on so that probeInto marks the probe superseded; the handler below
                      // would otherwise report it as a failed decode.
                      throw;
                  } catch (const std::exception&) {
                      // The size readouts stay; the rest reads "N/A", as after a failed decode.
                  }
                  // Fills in the figures that an encoding probe would have produced, from the file
                  // and whatever was decoded of it.
                  finishDecodedProbe(result, inputView, snapshot.inputKb, QLocale(), cancel.flag(), ProbeSsim::Later);
                  return result;
              });
    return out;
}

JobOutcome load(const EditorSnapshot& snapshot, const QString& path, ProbeParams params, const JobTokens& tokens) {
    const CancelToken& cancel = tokens.probe;
    JobOutcome out;
    try {
        // The path and EXIF state go into the outcome straight after the read, so they are
        // reported even if the kind is refused or the decode fails further down.
        Bytes bytes = readFile(path);
        if (!path.isEmpty())
            out.titlePath = QFileInfo(path).absoluteFilePath();
        // Watches the change token, while the encode below watches the probe token, so cancelling
        // only the probe does not end this step.
        out.exif = exif::readExifState(path, bytes, QLocale(), tokens.change.flag());
        // Judged by the content, so a wrong file extension does not matter.
        const PictureKind kind = sniffKind(bytes);
        if (!isLoadable(kind))
            throw Error(probe_texts::kNotSupported);
        LoadOptions options;
        options.toSrgb = params.toSrgb;
        LoadedPhoto loaded = loadPhoto(bytes, options);
        SharedPicture decoded = share(std::move(loaded.picture));
        const SharedMetadata metadata =
            loaded.metadata.empty() ? nullptr : std::make_shared<const PhotoMetadata>(std::move(loaded.metadata));
        // The write runs alongside the probe, and its result is collected only afterwards by
        // waitAndRethrow().
        BackgroundTask copyWritten;
        startWorkingCopy(copyWritten, snapshot.workingCopyPath, decoded);
        // Taken now because the bytes are moved into the source stream further down.
        const qint64 size = qint64(bytes.size());
        // The probe goes into an outcome of its own. If the write then fails, `out` holds only the
        // title path, the EXIF state and the message, and no new picture reaches the editor.
        JobOutcome probed;
        probeInto(probed, *decoded, *decoded, wholeKb(size), params, metadata, cancel);
        // A working copy that cannot be written ends the load before anything changes.
        copyWritten.waitAndRethrow();
        out.source = SourceStream{std::move(bytes), size};
        out.working = decoded;
        out.inputView = decoded;
        out.metadata = metadata;
        out.notices = loaded.notices;
        out.probe = std::move(probed.probe);
        out.probeSuperseded = probed.probeSuperseded;
        // Carries over the encoder's message, if there is one, together with the new pictures.
        out.error = probed.error;
    } catch (const std::exception& e) {
        out.error = messageOf(e);
    }
    return out;
}

JobOutcome paste(const EditorSnapshot&, const QImage& pasted, ProbeParams params, const JobTokens& tokens) {
    const CancelToken& cancel = tokens.probe;
    JobOutcome out;
    try {
        if (pasted.isNull())
            throw Error("The clipboard's picture cannot be read as a bitmap");
        SharedPicture picture = share(pictureFromQImage(pasted));
        // There is no file to measure, so the size as a BMP serves as the input size that the
        // probe's ratio is worked out from. The stream itself holds no bytes.
        const qint64 size = qint64(bmpFileSize(*picture));
        out.source = SourceStream{Bytes(), size};
        out.metadata = SharedMetadata(); // a pasted picture carries none
        out.exif = exif::ExifState();    // nor EXIF data or a position
        showAndProbeInto(out, picture, wholeKb(size), params, nullptr, cancel);
    } catch (const std::exception& e) {
        out.error = messageOf(e);
    }
    return out;
}

JobOutcome effect(const EditorSnapshot& snapshot, EffectId id, ProbeParams params, const JobTokens& tokens) {
    const CancelToken& cancel = tokens.probe;
    JobOutcome out;
    try {
        // Needs a working picture in the snapshot. The unchanged picture is written to disk while
        // the effect is computed on a copy, which keeps the writer and the effect off the same
        // pixels.
        BackgroundTask undoPoint;
        startWorkingCopy(undoPoint, snapshot.workingCopyPath, snapshot.working);
        Picture changed = *snapshot.working;
        Picture scratch;
        applyEffect(id, changed, 0, scratch);
        // Without its undo point the effect does not happen.
        undoPoint.waitAndRethrow();
        // Reached only once the undo point is on disk. The input size stays that of the source,
        // since an effect does not alter the file the picture came from.
        showAndProbeInto(out, share(std::move(changed)), snapshot.inputKb, params, snapshot.metadata, cancel);
    } catch (const std::exception& e) {
        out.error = messageOf(e);
    }
    return out;
}

JobOutcome amountTry(const EditorSnapshot& snapshot, EffectId id, int amount, bool preview, ProbeParams params,
                     const JobTokens& tokens) {
    const CancelToken& cancel = tokens.probe;
    JobOutcome out;
    try {
        const EffectInfo& info = effectInfo(id);
        // Starts from the snapshot's working picture, which a preview puts back at its end. Trying
        // 10 and then 20 thus shows 20 applied once, not on top of the 10.
        Picture changed = *snapshot.working;
        Picture scratch;
        applyEffect(info.id, changed, amount, scratch);
        // Solarize and Posterize compute into the scratch picture; the working picture takes
        // its pixels, so a release without preview also applies them.
        if (info.kind == EffectKind::AmountIntoScratch)
            changed = std::move(scratch);
        SharedPicture tried = share(std::move(changed));
        // On release the result becomes the working picture, and neither input view nor probe is
        // filled in here; showAndProbe can do that afterwards.
        if (!preview) {
            out.working = tried;
            return out;
        }
        // This also stores the try-out as the working picture, so the line that restores it has to
        // come after. That line reads the working copy, which this job does not write:
        // saveUndoPoint must have run first.
        showAndProbeInto(out, tried, snapshot.inputKb, params, snapshot.metadata, cancel);
        // The try-out is only shown: the working picture goes back to the undo point.
        out.working = share(loadPicture(snapshot.workingCopyPath));
    } catch (const std::exception& e) {
        out.error = messageOf(e);
    }
    return out;
}

JobOutcome resize(const EditorSnapshot& snapshot, int width, int height, ProbeParams params, const JobTokens& tokens) {
    const CancelToken& cancel = tokens.probe;
    JobOutcome out;
    try {
        Picture changed = *snapshot.working;
        // Stops on the change token, so cancelling only the probe does not interrupt the resize.
        // As no working copy is written here, a later undo goes back to the last one that was.
        resizeWith(changed, width, height, params.resample, 0, tokens.change.flag());
        showAndProbeInto(out, share(std::move(changed)), snapshot.inputKb, params, snapshot.metadata, cancel);
    } catch (const std::exception& e) {
        out.error = messageOf(e);
    }
    return out;
}

JobOutcome stamp(const EditorSnapshot& snapshot, const StampRequest& request, ProbeParams params,
                 const JobTokens& tokens) {
    const CancelToken& cancel = tokens.probe;
    JobOutcome out;
    try {
        BackgroundTask undoPoint;
        startWorkingCopy(undoPoint, snapshot.workingCopyPath, snapshot.working);
        Picture changed = *snapshot.working;
        // The request is const and drawing may change the font's colour, so a copy is drawn with
        // and handed back.
        StampFont font = request.font;
        drawCopyright(changed, request.text, request.position, request.autoColour, font, request.dpi);
        // If the write failed, this throws before the font or the stamped picture enters the
        // outcome, and the stamp does not take place.
        undoPoint.waitAndRethrow();
        out.stampFont = font;
        showAndProbeInto(out, share(std::move(changed)), snapshot.inputKb, params, snapshot.metadata, cancel);
    } catch (const std::exception& e) {
        out.error = messageOf(e);
    }
    return out;
}

JobOutcome undo(const EditorSnapshot& snapshot, ProbeParams params, const JobTokens& tokens) {
    const CancelToken& cancel = tokens.probe;
    JobOutcome out;
    try {
        // Nothing to go back to is not an error: the outcome stays empty. The file is left in
        // place after an undo, so a second undo loads the same picture again rather than an older
        // one.
        if (!QFileInfo::exists(snapshot.workingCopyPath))
            return out;
        showAndProbeInto(out, share(loadPicture(snapshot.workingCopyPath)), snapshot.inputKb, params, snapshot.metadata, cancel);
    } catch (const std::exception& e) {
        out.error = messageOf(e);
    }
    return out;
}

JobOutcome showAndProbe(const EditorSnapshot& snapshot, ProbeParams params, const JobTokens& tokens) {
    const CancelToken& cancel = tokens.probe;
    JobOutcome out;
    // Makes the input view the working picture itself, for instance after a release in amountTry.
    showAndProbeInto(out, snapshot.working, snapshot.inputKb, params, snapshot.metadata, cancel);
    return out;
}

JobOutcome fitToSize(const EditorSnapshot& snapshot, qint64 maxBytes, ProbeParams params, const JobTokens& tokens) {
    // A size limit is simply one kind of goal, so the search, the cancelling and the readouts are
    // all reachGoal's.
    return reachGoal(snapshot, EncodeGoal::largestWithin(maxBytes), params, tokens);
}

JobOutcome reachGoal(const EditorSnapshot& snapshot, EncodeGoal goal, ProbeParams params, const JobTokens& tokens) {
    const CancelToken& cancel = tokens.probe;
    JobOutcome out;
    if (!snapshot.working)
        return out;
    // A size counts the whole file Save writes, metadata included.
    const SharedMetadata written = outputMetadataOf(snapshot.metadata, *snapshot.working, params.keep);
    // The request holds a raw pointer to the metadata, so `written` must live until the search
    // ends.
    GoalRequest request;
    request.goal = goal;
    // Must follow the assignment of the goal, which would otherwise overwrite it.
    request.goal.bestSubsampling = params.bestSubsampling;
    request.format = params.format;
    request.bestFormat = params.bestFormat;
    request.jpeg = params.encoding;
    request.effort = params.effort;
    request.metadata = written.get();
    request.keepDecoded = true;
    GoalEncode found;
    try {
        found = encodeForGoal(*snapshot.working, request, cancel.flag());
    } catch (const Cancelled&) {
        // A cancel during the search ends the job before there is any file to probe, so it is
        // marked here in the same way as probeInto marks its own.
        out.probeSuperseded = true;
        return out;
    } catch (const std::exception& e) {
        out.error = messageOf(e);
        return out;
    }
    // Set only when the format was part of the search, so the outcome does not name a format the
    // user had fixed.
    if (params.bestFormat)
        out.chosenFormat = found.format;
    // The probe must describe the file that was found, not the one first asked for: if params came
    // in with quality 75 and the search settled on 62, the readouts show 62. These values are read
    // before `found` is moved from below.
    params.format = found.format;
    params.quality = found.choice.quality;
    params.encoding.subsampling = found.choice.subsampling;
    out.qualityChoice = found.choice;
    // The probe takes over the search's file instead of making it again.
    static const Picture none;
    probeInto(out, snapshot.inputView ? *snapshot.inputView : none, snapshot.inputKb, params, written, cancel,
              [&](const Picture& inputView) {
                  // Moves the found file out, so this lambda may run only once; probeInto calls it
                  // exactly once.
                  return probeOfEncode(std::move(found), inputView, snapshot.inputKb, QLocale(), cancel.flag(),
                                       std::nullopt, ProbeSsim::Later);
              });
    return out;
}

JobOutcome finishSsim(const EditorSnapshot& snapshot, const SsimProgress& left, const JobTokens& tokens) {
    const CancelToken& cancel = tokens.probe;
    JobOutcome out;
    if (!snapshot.inputView || !snapshot.output)
        return out;
    // The result carries the two pictures it was measured on, so its receiver can tell which pair
    // the value belongs to.
    MeasuredSsim measured{snapshot.inputView, snapshot.output, std::nullopt};
    try {
        measured.ssim = measureLeftSsim(*snapshot.inputView, *snapshot.output, left, cancel.flag());
    } catch (const Cancelled&) {
        // Cancelled leaves measuredSsim out of the outcome, whereas a failure returns it without a
        // value. The receiver can therefore tell "not measured" from "not available".
        return out;
    } catch (const std::exception&) {
        // Shown as not available.
    }
    out.measuredSsim = std::move(measured);
    return out;
}

JobOutcome finishScore(const EditorSnapshot& snapshot, const JobTokens& tokens) {
    JobOutcome out;
    if (!snapshot.inputView || !snapshot.output)
        return out;
    // The SSIM stays empty because this job measures only the score. Cancel and failure are told
    // apart as in finishSsim.
    MeasuredSsim measured{snapshot.inputView, snapshot.output, std::nullopt, true, std::nullopt};
    try {
        measured.score = ssimulacra2(*snapshot.inputView, *snapshot.output, 0, tokens.probe.flag());
    } catch (const Cancelled&) {
        return out;
    } catch (const std::exception&) {
        // Shown as not available (a picture too small to score, no memory).
    }
    out.measuredSsim = std::move(measured);
    return out;
}

JobOutcome differenceMap(const EditorSnapshot& snapshot, bool scoreMap, const JobTokens& tokens) {
    const CancelToken& cancel = tokens.probe;
    JobOutcome out;
    if (!snapshot.inputView || !snapshot.output)
        return out;
    try {
        // Null means the map could not be made. On a cancel the assignment does not happen, so the
        // field stays as it was.
        out.differenceMap = differenceMapOf(*snapshot.inputView, *snapshot.output, scoreMap, cancel);
    } catch (const Cancelled&) {
    }
    return out;
}

JobOutcome saveUndoPoint(const EditorSnapshot& snapshot) {
    JobOutcome out;
    try {
        // Writes on the calling thread, so when this returns without an error the file is ready
        // for amountTry and undo to read.
        writeWorkingCopy(snapshot.workingCopyPath, *snapshot.working);
    } catch (const std::exception& e) {
        out.error = messageOf(e);
    }
    return out;
}

JobOutcome writeOutput(const EditorSnapshot& snapshot, OutputFormat format, const QString& path,
                       std::optional<EncodeFormat> expected, const CancelToken& cancel,
                       std::function<void(int percent)> progress) {
    JobOutcome out;
    try {
        // With no output yet there is nothing to save, and the outcome is empty rather than an
        // error.
        if (!snapshot.outputJpeg || snapshot.outputJpeg->empty())
            return out;
        // OutputFormat::Jpeg here means "the output's bytes as they are", whatever format they
        // were encoded in. The check looks at the bytes themselves: if an older JPEG is still held
        // while another format is expected, the save is refused before the target file is touched.
        if (expected && format == OutputFormat::Jpeg &&
            sniffKind(*snapshot.outputJpeg) != outputFormatInfo(*expected).kind)
            throw Error(std::string("Nothing was written: the output could not be made as ") +
                        encodeFormatName(*expected));
        if (format == OutputFormat::Jpeg) {
            // Written as encoded, without decoding, so saving costs no further quality.
            writeFileAtomically(path, *snapshot.outputJpeg);
            return out;
        }
        // The decompressed output is at hand from the probe unless its decoding failed there.
        const SharedPicture output = snapshot.output ? snapshot.output : share(decodePicture(*snapshot.outputJpeg));
        // Only the PNG branch is given the token and the progress callback; a BMP is written
        // straight through.
        if (format == OutputFormat::Bmp)
            writeBmpFile(path, *output);
        else
            // The PNG keeps the colour profile the JPEG output carries.
            writePngFile(path, *output, snapshot.outputMetadata ? ByteView(snapshot.outputMetadata->icc) : ByteView(),
                         PngWriteOptions{0, cancel.flag(), std::move(progress)});
    } catch (const Cancelled&) {
        // The model is stopping: the file is left as it was.
    } catch (const std::exception& e) {
        out.error = messageOf(e);
    }
    return out;
}

} // namespace vistrel::jobs
