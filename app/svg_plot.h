// A small line-chart writer for the runner's reports: charts of stacked panels, each panel with its
// own y axis (linear or logarithmic) and a shared x axis per chart, written as one SVG document.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace svg {

struct Series {
    std::string name;
    std::string color = "#1f77b4";  // any SVG colour
    std::vector<std::pair<double, double>> points;
    bool dashed = false;
    bool markers = false;  // a dot on every point
};

struct Panel {
    std::string yLabel;
    bool logY = false;  // values at or below zero are left out of a logarithmic panel
    std::vector<Series> series;
    std::vector<std::pair<double, std::string>> guides;  // labelled horizontal lines at these y
};

struct Chart {
    std::string title;
    std::string xLabel;
    std::vector<Panel> panels;
};

// The charts one below the other, width pixels wide.
std::string Render(const std::vector<Chart>& charts, int width = 900);

// Tick positions for an axis over [low, high]: about count round steps (1, 2 or 5 times a power of 10).
std::vector<double> LinearTicks(double low, double high, int count);

}  // namespace svg
