// Encrypts a package with the npm package officecrypto-tool (agile unless "standard").
//   node encrypt.js MODULE_DIR IN OUT PASSWORD [standard]
const path = require('path');
const fs = require('fs');
const [moduleDir, input, output, password, type] = process.argv.slice(2);
const officeCrypto = require(path.resolve(moduleDir, 'officecrypto-tool'));
const options = {password};
if (type === 'standard') options.type = 'standard';
fs.writeFileSync(output, officeCrypto.encrypt(fs.readFileSync(input), options));
