// The service worker keeps the site for playing offline; a page without
// one (opened from a file, or in a private window of some browsers) plays
// online as before.
export function keepForOffline() {
  if (!("serviceWorker" in navigator)) return;
  navigator.serviceWorker.register("service-worker.js").catch((error) => {
    console.warn("Pelligran will not play offline:", error.message);
  });
}
