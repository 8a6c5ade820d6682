// web/page/offline.js -- the service worker (sw.js) that keeps the page for offline use, and what the
// page does when a new version of itself is waiting: it says so, and reloads into it only when the
// reader asks, so that a page never runs files of two versions. The reader of another tab may ask
// first: the new version then takes over every tab, and here a reload is all it takes.
export function keepOffline(showUpdate) {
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
  // A version that has its files and waits while this page runs an older one.
  const watch = (worker) => worker.addEventListener('statechange', () => {
    if (worker.state === 'installed' && navigator.serviceWorker.controller) offer(worker);
  });
  navigator.serviceWorker.register('sw.js', { updateViaCache: 'none' }).then((registration) => {
    // Asks the site for a newer version on every visit online, past any cache.
    if (navigator.onLine) registration.update().catch(() => {});
    if (registration.waiting && navigator.serviceWorker.controller) offer(registration.waiting);
    if (registration.installing) watch(registration.installing);
    registration.addEventListener('updatefound', () => watch(registration.installing));
  }, (error) => console.warn('No offline copy:', error.message));
}
