// Reads every cell of a workbook with the npm "xlsx" package (a peer for the read benchmark).
const XLSX = require("xlsx");
const wb = XLSX.readFile(process.argv[2], { dense: true });
let n = 0;
for (const name of wb.SheetNames) {
  const rows = XLSX.utils.sheet_to_json(wb.Sheets[name], { header: 1, raw: true });
  for (const r of rows) n += r.length;
}
console.log(n + " cells");
