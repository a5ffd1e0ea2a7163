#pragma once
// The readout texts of the compression probe, built from plain numbers so they can be tested
// without a window.
#include <QLocale>
#include <QString>

#include <optional>

namespace vistrel {

// "Quality: 74%".
QString qualityText(int position);

// "Compression ratio: " + the first five characters of 100 x input / output in the locale's
// decimal form + "%  " (a comma cut off at the end is dropped). Nothing when either size is 0.
std::optional<QString> ratioText(int inputKb, int outputKb, const QLocale& locale);

// "Input/Output visual diference: " + the difference with two decimals + "%".
QString differenceText(double difference, const QLocale& locale);

// "SSIM: " + the figure with four decimals in the locale's form, or "SSIM: N/A".
QString ssimText(std::optional<double> ssim, const QLocale& locale);
// "SSIM: . . ." while the figure is being measured.
QString ssimMeasuringText();
// "Score: " + the SSIMULACRA 2 figure with two decimals in the locale's form, or "Score: N/A".
QString scoreText(std::optional<double> score, const QLocale& locale);
// "Score: . . ." while the figure is being measured.
QString scoreMeasuringText();
// "Compression ratio: . . ." and "Input/Output visual diference: . . .": the readouts of a
// quality whose probe has not landed yet.
QString ratioPendingText();
QString differencePendingText();

enum class SizeColour { Lime, Red, Yellow };

// Yellow when the sizes are equal, lime when the output is smaller, red when it is larger.
SizeColour sizeColour(int inputKb, int outputKb);

} // namespace vistrel
