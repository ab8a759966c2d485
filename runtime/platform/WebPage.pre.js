// WebPage's start-up half, run before main(): mounts the data folder (WebPage::DATA_FOLDER)
// over IndexedDB and loads what earlier visits kept there, so the preferences read at start-up
// are the saved ones.
// Module.starwakePersist copies the folder back; a copy asked for while one runs follows it.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function() {
  var folder = '/data';
  FS.mkdir(folder);
  FS.mount(IDBFS, {}, folder);
  addRunDependency('starwake-data');
  FS.syncfs(true, function(err) {
    if (err) console.warn('[Storage] could not read the saved data: ' + err);
    removeRunDependency('starwake-data');
  });
});

(function() {
  var running = false, again = false;
  Module['starwakePersisted'] = 0;
  Module['starwakePersist'] = function persist() {
    if (running) { again = true; return; }
    running = true;
    FS.syncfs(false, function(err) {
      running = false;
      if (err) console.warn('[Storage] could not keep the data: ' + err);
      else Module['starwakePersisted']++;
      if (again) { again = false; persist(); }
    });
  };
})();
