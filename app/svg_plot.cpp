/*
 * Turns charts into one SVG text by appending elements to a single string from top to bottom.
 * Render first adds up the document's height, then walks the charts with a running top position
 * that every panel advances. For each chart it finds one x range over all panels. Each panel then
 * gets its own y range, from its points and guides, and ticks to match. Axis turns values into
 * pixels, so ranges and ticks must be settled before anything is drawn. Later elements cover
 * earlier ones, which makes the drawing order matter: grid, guides, curves, legend.
 */
#include "svg_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace svg {

namespace {

constexpr int kPanelHeight = 220;
constexpr int kPanelGap = 34;
constexpr int kTitleHeight = 34;
constexpr int kAxisHeight = 40;
constexpr int kLeft = 78, kRight = 24;

// Works character by character over the input, so the ampersands it writes are not escaped a
// second time.
std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string Num(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", v);
    return buffer;
}

// A tick label: whole numbers plainly, large ones with k or M, small ones with their decimals.
std::string Label(double v) {
    char buffer[32];
    double a = std::abs(v);
    // The magnitude decides, so negative values shorten too: 25000 gives 25k, -1500000 gives
    // -1.5M, and 9999 stays as it is.
    if (a >= 1e6)
        std::snprintf(buffer, sizeof buffer, "%gM", v / 1e6);
    else if (a >= 1e4)
        std::snprintf(buffer, sizeof buffer, "%gk", v / 1e3);
    else
        std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

// Starts inside out, low above high, so the first Add sets both ends and Empty can tell that
// nothing was added.
struct Range {
    double low = std::numeric_limits<double>::max();
    double high = std::numeric_limits<double>::lowest();
    void Add(double v) {
        low = std::min(low, v);
        high = std::max(high, v);
    }
    bool Empty() const { return low > high; }
};

struct Axis {
    double low = 0, high = 1;
    bool log = false;
    double pixelLow = 0, pixelHigh = 1;  // pixel of low and of high
    // The ends must differ, or this divides by zero, and a logarithmic axis needs positive values.
    // On a logarithmic axis from 1 to 100, the value 10 gives t = 0.5, halfway between the two
    // pixels.
    double Map(double v) const {
        double t = log ? (std::log10(v) - std::log10(low)) / (std::log10(high) - std::log10(low))
                       : (v - low) / (high - low);
        return pixelLow + t * (pixelHigh - pixelLow);
    }
};

// Needs low above zero. Up to three decades also get ticks at 2 and 5: 1 to 1000 gives 1, 2, 5, 10
// and so on to 1000.
std::vector<double> LogTicks(double low, double high) {
    std::vector<double> ticks;
    int first = static_cast<int>(std::floor(std::log10(low)));
    int last = static_cast<int>(std::ceil(std::log10(high)));
    bool fine = last - first <= 3;
    for (int e = first; e <= last; ++e)
        for (double m : fine ? std::vector<double>{1, 2, 5} : std::vector<double>{1}) {
            double v = m * std::pow(10.0, e);
            // The 0.1% slack keeps the end ticks despite rounding; over 1 to 1000 it still drops
            // 2000 and 5000.
            if (v >= low * 0.999 && v <= high * 1.001) ticks.push_back(v);
        }
    return ticks;
}

void Line(std::string& out, double x1, double y1, double x2, double y2, const char* style) {
    out += "<line x1=\"" + Num(x1) + "\" y1=\"" + Num(y1) + "\" x2=\"" + Num(x2) + "\" y2=\"" + Num(y2) +
           "\" " + style + "/>\n";
}

// Only the text is escaped. The attributes go in as they stand, so callers must pass well-formed
// ones.
void Text(std::string& out, double x, double y, const std::string& text, const char* attributes) {
    out += "<text x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" " + attributes + ">" + Escape(text) + "</text>\n";
}

}  // namespace

std::vector<double> LinearTicks(double low, double high, int count) {
    std::vector<double> ticks;
    if (!(high > low) || count < 1) return {low};
    // For 0 to 23 with count 5, raw is 4.6 and power 1, so the first sufficient multiple makes the
    // step 5 and the ticks 0, 5, 10, 15, 20.
    double raw = (high - low) / count;
    double power = std::pow(10.0, std::floor(std::log10(raw)));
    double step = power;
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= raw) {
            step = m * power;
            break;
        }
    // The tiny margins keep a first or last tick that rounding pushed just outside. A tick that is
    // nearly zero becomes exactly 0, so its label doesn't show a rounding remnant.
    for (double v = std::ceil(low / step - 1e-9) * step; v <= high + step * 1e-9; v += step)
        ticks.push_back(std::abs(v) < step * 1e-9 ? 0 : v);
    return ticks;
}

std::string Render(const std::vector<Chart>& charts, int width) {
    // Must agree with how top moves below. Gaps lie only between panels: two panels take 34 + 2 *
    // 254 - 34 + 40 = 548 pixels.
    int height = 0;
    for (const Chart& chart : charts)
        height += kTitleHeight + static_cast<int>(chart.panels.size()) * (kPanelHeight + kPanelGap) -
                  kPanelGap + kAxisHeight;
    std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
                      "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) +
                      " " + std::to_string(height) +
                      "\" font-family=\"DejaVu Sans, sans-serif\" font-size=\"12\">\n"
                      "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    double top = 0;
    for (const Chart& chart : charts) {
        Text(out, kLeft, top + 22, chart.title, "font-size=\"16\" font-weight=\"bold\"");
        top += kTitleHeight;

        Range xs;
        for (const Panel& panel : chart.panels)
            for (const Series& s : panel.series)
                for (auto [x, y] : s.points) xs.Add(x);
        if (xs.Empty()) xs = Range{0, 1};
        // A single x value would leave Map dividing by zero.
        if (xs.high == xs.low) xs.high = xs.low + 1;
        Axis x{xs.low, xs.high, false, static_cast<double>(kLeft), static_cast<double>(width - kRight)};
        std::vector<double> xTicks = LinearTicks(xs.low, xs.high, 10);

        for (const Panel& panel : chart.panels) {
            double bottom = top + kPanelHeight;
            Range ys;
            for (const Series& s : panel.series)
                for (auto [px, py] : s.points)
                    if (!panel.logY || py > 0) ys.Add(py);
            for (const auto& [gy, name] : panel.guides)
                if (!panel.logY || gy > 0) ys.Add(gy);
            if (ys.Empty()) ys = Range{1, 10};
            // SVG's y grows downward, so low maps to the bottom pixel and high to the top.
            Axis y{ys.low, ys.high, panel.logY, bottom, top};
            std::vector<double> yTicks;
            if (panel.logY) {
                // Widened to whole decades: 3 to 450 becomes 1 to 1000.
                y.low = std::pow(10.0, std::floor(std::log10(ys.low)));
                y.high = std::pow(10.0, std::ceil(std::log10(ys.high)));
                // Happens when every value is the same power of ten: all 10 becomes 10 to 100.
                if (y.high <= y.low) y.high = y.low * 10;
                yTicks = LogTicks(y.low, y.high);
            } else {
                y.low = std::min(0.0, ys.low);
                // Non-negative data starts at zero with 5% headroom, so a peak of 20 gives 21; all
                // zeros give 0 to 1.
                y.high = ys.high > y.low ? ys.high * 1.05 : y.low + 1;
                yTicks = LinearTicks(y.low, y.high, 5);
                y.high = std::max(y.high, yTicks.back());
            }

            // Frame, grid and tick labels.
            out += "<rect x=\"" + Num(kLeft) + "\" y=\"" + Num(top) + "\" width=\"" +
                   Num(width - kLeft - kRight) + "\" height=\"" + Num(kPanelHeight) +
                   "\" fill=\"#fafafa\" stroke=\"#999\"/>\n";
            for (double t : yTicks) {
                double py = y.Map(t);
                Line(out, kLeft, py, width - kRight, py, "stroke=\"#e2e2e2\"");
                Text(out, kLeft - 6, py + 4, Label(t), "text-anchor=\"end\" fill=\"#444\"");
            }
            for (double t : xTicks) Line(out, x.Map(t), top, x.Map(t), bottom, "stroke=\"#eeeeee\"");
            Text(out, 16, top + kPanelHeight / 2.0, panel.yLabel,
                 ("text-anchor=\"middle\" fill=\"#222\" transform=\"rotate(-90 16 " +
                  Num(top + kPanelHeight / 2.0) + ")\"")
                     .c_str());
            for (const auto& [gy, name] : panel.guides) {
                // Skipped before Map, which would take the logarithm of zero or less.
                if (panel.logY && gy <= 0) continue;
                double py = y.Map(gy);
                Line(out, kLeft, py, width - kRight, py, "stroke=\"#c0392b\" stroke-dasharray=\"2 3\"");
                Text(out, width - kRight - 4, py - 4, name, "text-anchor=\"end\" fill=\"#c0392b\"");
            }

            // The series, then their legend in the top-left corner.
            for (const Series& s : panel.series) {
                std::string path;
                for (auto [px, py] : s.points) {
                    if (panel.logY && py <= 0) continue;
                    // A point left out leaves no gap: the line joins its neighbours directly.
                    path += (path.empty() ? "M" : " L") + Num(x.Map(px)) + " " + Num(y.Map(py));
                }
                // Such a series draws nothing here but still gets its legend row.
                if (path.empty()) continue;
                out += "<path d=\"" + path + "\" fill=\"none\" stroke=\"" + s.color +
                       "\" stroke-width=\"1.8\"" + (s.dashed ? " stroke-dasharray=\"6 4\"" : "") + "/>\n";
                if (s.markers)
                    for (auto [px, py] : s.points)
                        if (!panel.logY || py > 0)
                            out += "<circle cx=\"" + Num(x.Map(px)) + "\" cy=\"" + Num(y.Map(py)) +
                                   "\" r=\"2.6\" fill=\"" + s.color + "\"/>\n";
            }
            // A second pass, so no curve covers the legend.
            double legendY = top + 16;
            for (const Series& s : panel.series) {
                Line(out, kLeft + 10, legendY - 4, kLeft + 34, legendY - 4,
                     ("stroke=\"" + s.color + "\" stroke-width=\"2\"" +
                      (s.dashed ? " stroke-dasharray=\"6 4\"" : ""))
                         .c_str());
                Text(out, kLeft + 40, legendY, s.name, "fill=\"#222\"");
                legendY += 16;
            }
            // Also adds a gap after the last panel, which is taken back after the loop.
            top = bottom + kPanelGap;
        }
        // The shared x axis under the last panel.
        top -= kPanelGap;
        for (double t : xTicks)
            Text(out, x.Map(t), top + 16, Label(t), "text-anchor=\"middle\" fill=\"#444\"");
        Text(out, (kLeft + width - kRight) / 2.0, top + 32, chart.xLabel,
             "text-anchor=\"middle\" fill=\"#222\"");
        top += kAxisHeight;
    }
    return out + "</svg>\n";
}

}  // namespace svg
