// bench/web/bare_browser.mjs -- Debian's Chromium, headless, driven through its DevTools pipe with the
// few commands a measurement needs (open a page, evaluate, press a key, choose files) and no network
// instrumentation: a driver that watches the network (as playwright does, in the page and in each of
// its workers) keeps the bodies of the responses it saw, which a measure of the tab's memory would
// count as the page's.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export async function launchBareBrowser({ width = 1000, height = 700 } = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'vestrel-bare-browser-'));
  const browser = spawn('/usr/bin/chromium', ['--headless', '--no-sandbox', '--disable-gpu', '--remote-debugging-pipe',
    `--user-data-dir=${profile}`, `--window-size=${width},${height}`], { stdio: ['ignore', 'ignore', 'ignore', 'pipe', 'pipe'] });
  const [toBrowser, fromBrowser] = [browser.stdio[3], browser.stdio[4]];
  const waiting = new Map();
  let nextId = 1;
  let received = Buffer.alloc(0);
  fromBrowser.on('data', (data) => {
    received = Buffer.concat([received, data]);
    for (let end = received.indexOf(0); end >= 0; end = received.indexOf(0)) {
      const message = JSON.parse(received.subarray(0, end).toString());
      received = received.subarray(end + 1);
      const answer = waiting.get(message.id);
      if (!answer) continue;
      waiting.delete(message.id);
      if (message.error) answer.reject(new Error(message.error.message));
      else answer.resolve(message.result);
    }
  });
  const send = (method, params = {}, sessionId = undefined) => new Promise((resolve, reject) => {
    const id = nextId;
    nextId += 1;
    waiting.set(id, { resolve, reject });
    toBrowser.write(`${JSON.stringify({ id, method, params, ...(sessionId && { sessionId }) })}\0`);
  });
  // The tab the browser opened.
  let tab = null;
  for (const start = Date.now(); !tab && Date.now() - start < 10000;) {
    tab = (await send('Target.getTargets')).targetInfos.find((target) => target.type === 'page');
    if (!tab) await new Promise((resolve) => setTimeout(resolve, 100));
  }
  const { sessionId } = await send('Target.attachToTarget', { targetId: tab.targetId, flatten: true });
  const page = (method, params) => send(method, params, sessionId);
  const evaluate = async (expression) => (await page('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true })).result.value;
  return {
    profile,
    goto: (url) => page('Page.navigate', { url }),
    evaluate,
    // Waits until `expression` is true, checking every 100 ms, for at most `timeout` ms.
    async waitFor(expression, timeout = 60000) {
      for (const start = Date.now(); !(await evaluate(expression).catch(() => false));) {
        if (Date.now() - start > timeout) throw new Error(`timed out waiting for ${expression}`);
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
    },
    async press(key, code) {
      for (const type of ['keyDown', 'keyUp']) await page('Input.dispatchKeyEvent', { type, key, code, windowsVirtualKeyCode: 32 });
    },
    async chooseFiles(selector, files) {
      const { root } = await page('DOM.getDocument');
      const { nodeId } = await page('DOM.querySelector', { nodeId: root.nodeId, selector });
      await page('DOM.setFileInputFiles', { nodeId, files });
    },
    async close() {
      const exited = new Promise((resolve) => browser.once('exit', resolve));
      browser.kill('SIGTERM');
      await exited;
      // Its helper processes may still be writing into the profile as they end.
      rmSync(profile, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
    },
  };
}
