// web/page/sample.js -- the sample story as the page keeps it: its files beside the page (page-facts.js's
// kSample), each gzip-compressed, fetched at once with their progress; it needs no archive reader.
// No DOM: Node tests it as it is.
import { Progress, gunzipped, readBody, sharedProgress } from './download.js';
import { StoryError, browserSaid, memorySource } from './stories.js';

// The sample `{ place, files }` (its files' paths below `place`, relative to `base`, the page's
// address), fetched fresh (revalidated: the service worker answers from its cache offline), as a
// story source of stories.js. Rejects with a StoryError when a file cannot be fetched.
export async function fromSample({ place, files }, base, { fetch = globalThis.fetch, progress = new Progress() } = {}) {
  const parts = sharedProgress(progress, files.length);
  const read = await Promise.all(files.map(async (path, i) => {
    const address = `${place}${path}`;
    try {
      const response = await fetch(new URL(`${address}.gz`, base), { cache: 'no-cache' });
      if (!response.ok) throw new StoryError('fetchFailed', { address, status: `${response.status} ${response.statusText}`.trim() });
      return { path, bytes: await gunzipped(await readBody(response, { progress: parts[i] })) };
    } catch (error) {
      if (error instanceof StoryError) throw error;
      throw new StoryError('storyUnreachable', { address, detail: browserSaid(error) });
    }
  }));
  progress.set({ phase: 'done' });
  return memorySource(read);
}
