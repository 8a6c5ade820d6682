// web/page/offline.js -- the service worker (sw.js) that keeps the page for offline use, what the page
// says of it (offline reading is promised only once the copy is complete, and a copy the server's
// answers spoilt is said so), what the page does when a new version of itself is waiting (it says
// so, and reloads into it only when the reader asks, so that a page never runs files of two
// versions; the reader of another tab may ask first: the new version then takes over every tab, and
// here a reload is all it takes), and a published story kept for offline reading.

// `showUpdate(reload)` offers a new version; `sayOffline(state)` tells the start screen how the
// page's own offline copy stands: 'ready' (complete), 'failed' (the server's answers were not the
// page's files) or null (not yet, or no offline copy in this browser).
export function keepOffline(showUpdate, sayOffline = () => {}) {
  if (!('serviceWorker' in navigator)) return;
  let asked = false;
  // A page that a worker served at load runs its version; on a first visit the first worker takes
  // the page over without a change of version.
  const served = Boolean(navigator.serviceWorker.controller);
  navigator.serviceWorker.addEventListener('controllerchange', () => {
    if (asked) location.reload();
    else if (served) showUpdate(() => location.reload());
  });
  const offer = (worker) => showUpdate(() => {
    asked = true;
    worker.postMessage('take-over');
  });
  // A version that has its files and waits while this page runs an older one; or, on a first
  // visit, the copy complete (or given up).
  const watch = (worker) => worker.addEventListener('statechange', () => {
    if (worker.state === 'installed' && navigator.serviceWorker.controller) offer(worker);
    if (worker.state === 'activated') sayOffline('ready');
    if (worker.state === 'redundant' && !navigator.serviceWorker.controller) sayOffline('failed');
  });
  navigator.serviceWorker.register('sw.js', { updateViaCache: 'none' }).then((registration) => {
    // A browser driven by tests may refuse service workers without saying why.
    if (!registration) return;
    if (registration.active) sayOffline('ready');
    // Asks the site for a newer version on every visit online, past any cache.
    if (navigator.onLine) registration.update().catch(() => {});
    if (registration.waiting && navigator.serviceWorker.controller) offer(registration.waiting);
    if (registration.installing) watch(registration.installing);
    registration.addEventListener('updatefound', () => watch(registration.installing));
  }, (error) => console.warn('No offline copy:', error.message));
}

// Keeps the rest of a published story (source.keepRest, published.js's, with `files`, the story's
// files as its script names them, for a folder) for offline reading, once the reader is reading it,
// where the storage the browser grants holds it: persistent storage is asked for first. `say(state)`
// hears 'kept'; 'tooLarge' for a story that plays online only, larger than the room left; 'notKept'
// when keeping it failed otherwise.
export async function keepStoryOffline(source, files, say) {
  if (!source.keepRest) return;
  const storage = navigator.storage;
  if (storage && storage.persist) await storage.persist().catch(() => false);
  if (storage && storage.estimate && source.size) {
    const { quota = Infinity, usage = 0 } = await storage.estimate();
    if (source.size > quota - usage) {
      say('tooLarge');
      return;
    }
  }
  try {
    await source.keepRest(files);
    say('kept');
  } catch (error) {
    console.warn('The story was not kept for offline reading:', error.message);
    say(error && error.name === 'QuotaExceededError' ? 'tooLarge' : 'notKept');
  }
}
