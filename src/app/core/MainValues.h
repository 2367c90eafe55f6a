// The program-wide values of the main window: layout of the parameter panel,
// display modes read from the configuration file, and the picture, title and
// search fields found in the rules workbook.
#pragma once

#include <QString>

namespace qv {

struct TMainValues {
  // Layout of the parameter panel in use; copied once at start-up from one of the two sets.
  int xStart = 0, yStart = 0, xGap = 0, yGap = 0, yStep = 0, ItemWidth = 0;
  int LabelWidth = 0;
  // Stacked layout ("modalità sovrapposta"), configuration lines 51-56.
  int xStartSovrapposto = 10, yStartSovrapposto = 10, xGapSovrapposto = 10, yGapSovrapposto = 15,
      yStepSovrapposto = 42, ItemWidthSovrapposto = 180;
  // Side-by-side layout ("modalità affiancata"), configuration lines 61-66.
  int xStartAffiancato = 10, yStartAffiancato = 10, xGapAffiancato = 5, yGapAffiancato = 15,
      yStepAffiancato = 25, ItemWidthAffiancato = 200;
  int DisplayMode = 1;     // 1 side by side, 2 stacked
  bool TabletAspect = true;
  int DataSheetMode = 1;   // product card: 1 grid, 2 stacked labels
  int NumColumn = 3;       // at least 1
  int CheckWidth = 28;
  int MediaIndex = 0;      // picture field
  QString MediaDir;        // picture folder
  int TheCode1 = 0, TheCode2 = 0;  // title fields
  int Search1 = 0, Search2 = 0;    // fields of the code and manufacturer boxes
  bool ShowSplash = true;

  // Copies the set chosen by DisplayMode into the values in use.
  void UseLayoutOfDisplayMode() {
    if (DisplayMode == 1) {
      xStart = xStartAffiancato; yStart = yStartAffiancato; xGap = xGapAffiancato;
      yGap = yGapAffiancato; yStep = yStepAffiancato; ItemWidth = ItemWidthAffiancato;
    } else {
      xStart = xStartSovrapposto; yStart = yStartSovrapposto; xGap = xGapSovrapposto;
      yGap = yGapSovrapposto; yStep = yStepSovrapposto; ItemWidth = ItemWidthSovrapposto;
    }
  }
};

}  // namespace qv
