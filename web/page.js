// The page around the game: sizes the portrait canvas, shows the loading bar and any failure,
// keeps the browser's own gestures (scrolling, zoom, the context menu) away from the game, and
// offers the few read-only questions the browser test asks (window.starwake).
'use strict';

(function() {
  const ASPECT = 1248 / 2688;  // the game's portrait reference canvas
  const canvas = document.getElementById('canvas');
  const overlay = document.getElementById('overlay');
  const fill = document.getElementById('fill');
  const message = document.getElementById('message');
  const recentErrors = [];
  let started = false;

  function show(text, progress) {
    message.textContent = text;
    if (progress !== undefined) fill.style.width = Math.round(progress * 100) + '%';
  }

  function fail(text) {
    overlay.classList.remove('hidden');
    overlay.classList.add('failed');
    show(text);
  }

  // The largest portrait rectangle that fits the window, centred: bars left and right in a
  // landscape window, none on a phone held upright.
  function layout() {
    const view = window.visualViewport;
    const w = view ? view.width : window.innerWidth;
    const h = view ? view.height : window.innerHeight;
    const width = Math.floor(Math.min(w, h * ASPECT));
    const height = Math.floor(Math.min(h, width / ASPECT));
    canvas.style.width = width + 'px';
    canvas.style.height = height + 'px';
    canvas.style.left = Math.floor((w - width) / 2) + 'px';
    canvas.style.top = Math.floor((h - height) / 2) + 'px';
  }

  function hasWebGL() {
    try {
      const probe = document.createElement('canvas');
      return !!(probe.getContext('webgl2') || probe.getContext('webgl'));
    } catch (e) {
      return false;
    }
  }

  // Touches steer the ship: the page itself never scrolls, zooms or opens menus under a finger.
  function keepGesturesForTheGame() {
    const stop = (e) => e.preventDefault();
    document.addEventListener('touchmove', stop, {passive: false});
    document.addEventListener('gesturestart', stop);
    document.addEventListener('dblclick', stop);
    document.addEventListener('contextmenu', stop);
    canvas.addEventListener('pointerdown', () => canvas.focus());
  }

  // Browsers start sound only from a gesture, and a phone's touchstart is not one: the game's
  // audio contexts are kept here and resumed on the first tap, click or key that counts.
  const audioContexts = [];
  function keepAudioContexts() {
    const Native = window.AudioContext || window.webkitAudioContext;
    if (!Native) return;
    const Tracked = class extends Native {
      constructor(...args) {
        super(...args);
        audioContexts.push(this);
      }
    };
    window.AudioContext = Tracked;
    if (window.webkitAudioContext) window.webkitAudioContext = Tracked;
    const resume = () => {
      for (const context of audioContexts)
        if (context.state === 'suspended') context.resume().catch(() => {});
    };
    for (const type of ['touchend', 'pointerup', 'mousedown', 'keydown'])
      document.addEventListener(type, resume, {capture: true});
  }

  // "Downloading data... (loaded/total)" from the asset loader becomes the bar.
  function setStatus(text) {
    if (!text) return;
    const m = text.match(/\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/);
    if (m && Number(m[2]) > 0) {
      const part = Number(m[1]) / Number(m[2]);
      show('Loading… ' + Math.round(part * 100) + '%', part);
    } else {
      show(text.replace(/\.\.\./g, '…'));
    }
  }

  // The game writes its log to stderr; the last lines explain a failed start.
  function rememberError(text) {
    console.log(text);
    recentErrors.push(text);
    if (recentErrors.length > 6) recentErrors.shift();
  }

  layout();
  window.addEventListener('resize', layout);
  window.addEventListener('orientationchange', layout);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', layout);

  if (!hasWebGL()) {
    fail('Starwake needs WebGL, which this browser does not offer or has turned off.\n' +
         'Turn on hardware acceleration or WebGL in the browser\'s settings, or try another ' +
         'browser.');
    return;
  }
  keepGesturesForTheGame();
  keepAudioContexts();

  // A few of the program's options from the address, for demonstrations and development:
  // ?autoplay lets the bot play, ?seed=N repeats a run, ?analytics posts the analytics sessions
  // to the server the page came from (never elsewhere). Nothing else passes through.
  function optionsFromAddress() {
    const query = new URLSearchParams(window.location.search);
    const args = [];
    if (query.has('autoplay')) args.push('--autoplay');
    if (query.has('analytics') && /^https?:$/.test(window.location.protocol))
      args.push('--analytics-url', window.location.origin + '/v');
    const seed = query.get('seed');
    if (seed && /^\d{1,19}$/.test(seed)) args.push('--seed', seed);
    return args;
  }

  window.Module = {
    canvas: canvas,
    arguments: optionsFromAddress(),
    print: (text) => console.log(text),
    printErr: rememberError,
    setStatus: setStatus,
    // The game calls this as its first frame is about to run.
    onGameStarted: () => {
      started = true;
      fill.style.width = '100%';
      overlay.classList.add('hidden');
    },
    postRun: [() => {
      if (!started)
        fail('The game stopped while starting.\n' + recentErrors.join('\n'));
    }],
    onAbort: (what) => fail('The game stopped: ' + what + '\n' + recentErrors.join('\n')),
  };

  // Read-only questions about the running game, for the browser test and for curious players.
  window.starwake = {
    started: () => started,
    summary: () => JSON.parse(Module.UTF8ToString(Module._starwake_summary())),
    // Centre of a visible button as client (CSS pixel) coordinates, or null.
    buttonCentre: (name) => {
      const text = Module.ccall('starwake_button_centre', 'string', ['string'], [name]);
      if (!text) return null;
      const [fx, fy] = text.split(',').map(Number);
      const r = canvas.getBoundingClientRect();
      // The game letterboxes its view inside the canvas when their shapes differ slightly.
      let vw = r.width, vh = r.height;
      if (vw / vh > ASPECT) vw = vh * ASPECT; else vh = vw / ASPECT;
      return {x: r.left + (r.width - vw) / 2 + fx * vw, y: r.top + (r.height - vh) / 2 + fy * vh};
    },
    // The saved preferences as the game last wrote them, or null before the first save.
    preferences: () => {
      try {
        return JSON.parse(Module.FS.readFile('/data/preferences.json', {encoding: 'utf8'}));
      } catch (e) {
        return null;
      }
    },
    // The state of the game's sound output ('running' once sound can play), or 'none'.
    audio: () => audioContexts.length ? audioContexts[0].state : 'none',
    // How many copies of the data folder reached IndexedDB.
    persisted: () => Module.starwakePersisted,
  };

  const script = document.createElement('script');
  script.src = 'starwake.js';
  script.async = true;
  script.onerror = () => fail('The game could not be downloaded. Reload the page to try again.');
  document.body.appendChild(script);
})();
