// Broken data never leaves a blank canvas: a missing okra_rulez.rar, a file
// that is no RAR archive at all, one cut short (its timeline lost) and one
// with damaged members each show what is wrong in the page.
//   node data_errors_test.mjs SITE_DIR
import fs from 'node:fs';
import path from 'node:path';

import {check, closeBrowser, closePage, launchBrowser, openPage, results, serveSite, waitVisible} from './harness.mjs';

const [siteDir] = process.argv.slice(2);
const archive = fs.readFileSync(path.join(siteDir, 'okra_rulez.rar'));
const damaged = Buffer.from(archive);
for (let i = 1000; i < damaged.length; i += 5000) damaged[i] ^= 0x55;

const kCases = [
  {what: 'a missing okra_rulez.rar', file: null, panel: '#error', says: /"okra_rulez\.rar" could not be downloaded \(HTTP 404: it is missing\)/},
  {what: 'an okra_rulez.rar that is no archive', file: Buffer.from('<html>not found</html>'), panel: '#error', says: /"okra_rulez\.rar" is damaged: it is not a RAR archive/},
  {what: 'an okra_rulez.rar cut short', file: archive.subarray(0, 200000), panel: '#messages', says: /no timeline: "script\.txt" is missing or empty .* cannot be read from "okra_rulez\.rar"/},
  // The panel shows at the first message, which on a busy machine can be the
  // only one yet: a picture and its mask both lost ("neither ... nor ... can
  // be loaded") as well as a file of another effect ("... cannot be loaded").
  {what: 'an okra_rulez.rar with damaged members', file: damaged, panel: '#messages', says: /(cannot|neither .* nor .* can) be loaded/},
];

const browser = await launchBrowser();
try {
  for (const {what, file, panel, says} of kCases) {
    const server = await serveSite(siteDir, {'okra_rulez.rar': file});
    const start = Date.now();
    const {page} = await openPage(browser, `${server.url}?launcher=0`);
    const text = await waitVisible(page, panel);
    console.log(`  shown after ${Date.now() - start} ms`);
    check(says.test(text), `${what}: the page says so ("${text.trim().split('\n').slice(-1)[0]}")`);
    await closePage(page);
    await server.close();
    console.log(`  closed after ${Date.now() - start} ms`);
  }
} finally {
  await closeBrowser(browser);
}
process.exit(results.failed ? 1 : 0);
