// The record ids of the BIFF streams the binary loaders and the record dispatcher know,
// by name. Where a record changed its id between versions, the older ids carry the
// version (Biff2, Biff3, Biff4); the plain name is the BIFF5-8 id.
#pragma once

#include <cstdint>

namespace xlr::RecordId {

// ---- cells
inline constexpr uint16_t Biff2Blank = 0x0001;
// BIFF2 cell ids have a high byte of 0; their BIFF3-8 counterparts below put 0x02 in the high
// byte, as with Blank 0x0001 against 0x0201.
inline constexpr uint16_t Biff2Integer = 0x0002;
inline constexpr uint16_t Biff2Number = 0x0003;
inline constexpr uint16_t Biff2Label = 0x0004;
inline constexpr uint16_t Biff2BoolErr = 0x0005;
// One id serves two layouts, so the Xls2_4 loader tells them apart by the BOF it read
// (Biff8Cells), not by the id.
inline constexpr uint16_t Formula = 0x0006;  // also the BIFF2 FORMULA
// The high byte tracks the version: 0x02 for BIFF3 and 0x04 for BIFF4, around the same low byte
// 0x06.
inline constexpr uint16_t Biff3Formula = 0x0206;
inline constexpr uint16_t Biff4Formula = 0x0406;
inline constexpr uint16_t Biff2String = 0x0007;
inline constexpr uint16_t Blank = 0x0201;
inline constexpr uint16_t Number = 0x0203;
inline constexpr uint16_t Label = 0x0204;
inline constexpr uint16_t BoolErr = 0x0205;
inline constexpr uint16_t String = 0x0207;
inline constexpr uint16_t RK = 0x027E;
inline constexpr uint16_t MulRK = 0x00BD;
inline constexpr uint16_t MulBlank = 0x00BE;
inline constexpr uint16_t RString = 0x00D6;
inline constexpr uint16_t LabelSST = 0x00FD;
// Both ARRAY ids turn into Array records; only the offset where the body's formula part starts
// differs between them.
inline constexpr uint16_t Biff2Array = 0x0021;
inline constexpr uint16_t Array = 0x0221;
// Two BIFF2 TABLE ids; the Xls2_4 loader converts both into a single Table record.
inline constexpr uint16_t Biff2Table1 = 0x0036;
inline constexpr uint16_t Biff2Table2 = 0x0037;
inline constexpr uint16_t Table = 0x0236;
inline constexpr uint16_t ShrFmla = 0x04BC;

// ---- rows, columns and sheet settings
inline constexpr uint16_t Biff2Row = 0x0008;
// The BIFF2 ROW is widened to this record's 16-byte body when loaded.
inline constexpr uint16_t Row = 0x0208;
inline constexpr uint16_t DBCell = 0x00D7;
inline constexpr uint16_t Dimensions = 0x0200;
inline constexpr uint16_t Biff2ColumnDefault = 0x0020;
inline constexpr uint16_t Biff2ColWidth = 0x0024;
inline constexpr uint16_t ColInfo = 0x007D;
inline constexpr uint16_t GCW = 0x00AB;
inline constexpr uint16_t DefColWidth = 0x0055;
inline constexpr uint16_t StandardWidth = 0x0099;
inline constexpr uint16_t Biff2DefaultRowHeight = 0x0025;
inline constexpr uint16_t DefaultRowHeight = 0x0225;
// One id in every version; BIFF2-4 files hold it in the only sheet's stream, not in a globals
// section.
inline constexpr uint16_t Window1 = 0x003D;
inline constexpr uint16_t Biff2Window2 = 0x003E;
inline constexpr uint16_t Window2 = 0x023E;
inline constexpr uint16_t Palette = 0x0092;
inline constexpr uint16_t VerticalPageBreaks = 0x001A;
inline constexpr uint16_t HorizontalPageBreaks = 0x001B;
inline constexpr uint16_t Header = 0x0014;
inline constexpr uint16_t Footer = 0x0015;
inline constexpr uint16_t Note = 0x001C;
inline constexpr uint16_t Obj = 0x005D;
inline constexpr uint16_t Txo = 0x01B6;
inline constexpr uint16_t HLink = 0x01B8;
inline constexpr uint16_t ScreenTip = 0x0800;

// ---- substreams
inline constexpr uint16_t Biff2Bof = 0x0009;
// The BOF ids share the low byte 0x09 and differ in the high byte (0x00, 0x02, 0x04, 0x08), which
// is what CheckHeader switches on to find the version.
inline constexpr uint16_t Biff3Bof = 0x0209;
inline constexpr uint16_t Biff4Bof = 0x0409;
inline constexpr uint16_t Bof = 0x0809;
// The EOF id is the same in every version, so one case ends sections of any BIFF version.
inline constexpr uint16_t Eof = 0x000A;

// ---- globals
inline constexpr uint16_t BoundSheet = 0x0085;
// Biff2Font and Font have the same value, so a switch can list only one of them, and any test
// against Biff2Font also matches a 0x0031 record of a later version.
inline constexpr uint16_t Biff2Font = 0x0031;  // also the BIFF5-8 FONT
inline constexpr uint16_t Font = 0x0031;
inline constexpr uint16_t Biff2FontExt = 0x0032;
inline constexpr uint16_t Biff3Font = 0x0231;
inline constexpr uint16_t Biff2FontColor = 0x0045;
inline constexpr uint16_t Biff2Format = 0x001E;
// FORMAT moved from 0x001E to 0x041E; the later body has two bytes before the string.
inline constexpr uint16_t Format = 0x041E;
inline constexpr uint16_t Biff2XF = 0x0043;
inline constexpr uint16_t Biff3XF = 0x0243;
inline constexpr uint16_t Biff4XF = 0x0443;
inline constexpr uint16_t XF = 0x00E0;
// BIFF2 IXFE gives the XF index for the next cell whose attribute byte holds 63.
inline constexpr uint16_t Biff2IXFE = 0x0044;
inline constexpr uint16_t Style = 0x0293;
inline constexpr uint16_t StyleEx = 0x0892;
// The Xls2_4 loader counts XF records and feeds their raw bodies into its running CRC, to match
// against this record's announced count and CRC.
inline constexpr uint16_t XFCRC = 0x087C;
inline constexpr uint16_t XFExt = 0x087D;
inline constexpr uint16_t SST = 0x00FC;
inline constexpr uint16_t CodePage = 0x0042;
inline constexpr uint16_t Date1904 = 0x0022;
inline constexpr uint16_t TabId = 0x013D;
inline constexpr uint16_t Template = 0x0060;
inline constexpr uint16_t InterfaceHdr = 0x00E1;
inline constexpr uint16_t InterfaceEnd = 0x00E2;
// The Xls2_4 loader stops with an unsupported-encryption error on this id.
inline constexpr uint16_t FilePass = 0x002F;
inline constexpr uint16_t Name = 0x0018;
inline constexpr uint16_t ExternSheet = 0x0017;

// Records of features the reader keeps opaque, each with a field of its own in the globals.
inline constexpr uint16_t ObjProj = 0x00D3;
inline constexpr uint16_t ObNoMacros = 0x01BD;
inline constexpr uint16_t CodeName = 0x01BA;
inline constexpr uint16_t BookBool = 0x00DA;
inline constexpr uint16_t MTRSettings = 0x089A;
inline constexpr uint16_t ForceFullCalculation = 0x08A3;
inline constexpr uint16_t CompressPictures = 0x089B;
inline constexpr uint16_t Compat12 = 0x088C;
inline constexpr uint16_t Excel9File = 0x01C0;
inline constexpr uint16_t Country = 0x008C;
inline constexpr uint16_t RecalcId = 0x01C1;
inline constexpr uint16_t WOpt = 0x080B;
inline constexpr uint16_t BookExt = 0x0863;
inline constexpr uint16_t Theme = 0x0896;
inline constexpr uint16_t GUIDTypeLib = 0x0897;
inline constexpr uint16_t ClrtClient = 0x105C;
inline constexpr uint16_t OleObjectSize = 0x00DE;

// ---- settings the loaders pass on unchanged or keep opaque
inline constexpr uint16_t CalcCount = 0x000C;
inline constexpr uint16_t CalcMode = 0x000D;
inline constexpr uint16_t Precision = 0x000E;
inline constexpr uint16_t RefMode = 0x000F;
inline constexpr uint16_t Delta = 0x0010;
inline constexpr uint16_t Iteration = 0x0011;
inline constexpr uint16_t Protect = 0x0012;
inline constexpr uint16_t Password = 0x0013;
inline constexpr uint16_t WindowProtect = 0x0019;
inline constexpr uint16_t Selection = 0x001D;
inline constexpr uint16_t LeftMargin = 0x0026;
inline constexpr uint16_t RightMargin = 0x0027;
inline constexpr uint16_t TopMargin = 0x0028;
inline constexpr uint16_t BottomMargin = 0x0029;
inline constexpr uint16_t PrintHeaders = 0x002A;
inline constexpr uint16_t PrintGridLines = 0x002B;
inline constexpr uint16_t Backup = 0x0040;
inline constexpr uint16_t Pane = 0x0041;
inline constexpr uint16_t SaveRecalc = 0x005F;
inline constexpr uint16_t Intl = 0x0061;
inline constexpr uint16_t ObjProtect = 0x0063;
inline constexpr uint16_t Guts = 0x0080;
inline constexpr uint16_t WsBool = 0x0081;
inline constexpr uint16_t GridSet = 0x0082;
inline constexpr uint16_t HCenter = 0x0083;
inline constexpr uint16_t VCenter = 0x0084;
inline constexpr uint16_t WriteProt = 0x0086;
inline constexpr uint16_t HideObj = 0x008D;
inline constexpr uint16_t Scl = 0x00A0;
inline constexpr uint16_t Setup = 0x00A1;
inline constexpr uint16_t ScenProtect = 0x00DD;
inline constexpr uint16_t MergeCells = 0x00E5;
inline constexpr uint16_t Prot4Rev = 0x01AF;
inline constexpr uint16_t RefreshAll = 0x01B7;
inline constexpr uint16_t Prot4RevPass = 0x01BC;
inline constexpr uint16_t ChartUnits = 0x1001;

// ---- records BIFF8 streams hold that the reader reads and drops
inline constexpr uint16_t XCT = 0x0059;
inline constexpr uint16_t CRN = 0x005A;
inline constexpr uint16_t MsoDrawingSelection = 0x00ED;
inline constexpr uint16_t PhoneticInfo = 0x00EF;
inline constexpr uint16_t ExtSST = 0x00FF;
inline constexpr uint16_t DSF = 0x0161;
inline constexpr uint16_t EntExU2 = 0x01C2;
inline constexpr uint16_t Index = 0x020B;
inline constexpr uint16_t ChartFbi2 = 0x1060;
inline constexpr uint16_t ChartFbi = 0x1068;

// ---- continuations: a record with one of these ids that follows another continues it.
inline constexpr uint16_t Continue = 0x003C;
inline constexpr uint16_t ContinueBigName = 0x043C;
inline constexpr uint16_t ContinueFrt = 0x0812;
inline constexpr uint16_t ContinueFrt11 = 0x0875;
inline constexpr uint16_t ContinueFrt12 = 0x087F;
inline constexpr uint16_t ContinueFrt12b = 0x089F;

// The id of a CONTINUE-like record.
constexpr bool IsContinue(uint16_t id) {
  // Two tests turn away the usual ids.
  if ((id & 0xFBFF) == Continue) return true;  // 0x003C, 0x043C
  // All four FRT continuation ids have the high byte 0x08, so any other high byte is answered
  // after one shift and compare.
  if ((id >> 8) != 0x08) return false;
  return id == ContinueFrt || id == ContinueFrt11 || id == ContinueFrt12 || id == ContinueFrt12b;
}

}  // namespace xlr::RecordId
