// tests/web/unit/zip-library.mjs -- zip.js as the page's worker has it (the same file, the same
// settings), for the tests of archive.js and stories.js.
import * as zip from '../../../web/node_modules/@zip.js/zip.js/index-native.min.js';
import { unzipArchive } from '../../../web/page/archive.js';

zip.configure({ useWebWorkers: false, chunkSize: 32 * 1024 });

export { zip };

// stories.js's unzip with the library bound, as the page's worker gives it.
export const unzip = (bytes, choose, options) => unzipArchive(zip, bytes, choose, options);
