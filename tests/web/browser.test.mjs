// The browser build played in Debian's chromium, headless, as a phone: the page loads, the home
// screen shows, a tap on Play starts a run, a finger drag steers the ship, the frame is not
// blank, and the saved preferences come back after a reload.
// Run by CTest (scripts/test builds build/web first); exits 77 (skipped) when no chromium.
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {serveFolder} from './serve.mjs';
import {decodePng, frameStats} from './png.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const source = path.resolve(here, '../..');
const site = process.env.STARWAKE_WEB_SITE || path.join(source, 'build/web');
const shots = process.env.STARWAKE_WEB_SHOTS || path.join(source, 'build/web-test');
const LOAD_SECONDS = 120;  // SwiftShader on two busy cores compiles and draws slowly

// Chromium from a setting, else from PATH: players' and developers' browsers live in many places.
function findChromium() {
  if (process.env.STARWAKE_CHROMIUM) return process.env.STARWAKE_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    const found = spawnSync('sh', ['-c', `command -v ${name}`], {encoding: 'utf8'});
    if (found.status === 0 && found.stdout.trim()) return found.stdout.trim();
  }
  return null;
}

const chromium = findChromium();
if (!chromium) {
  console.log('browser test skipped: no chromium on PATH (scripts/setup --web installs it, ' +
              'or set STARWAKE_CHROMIUM)');
  process.exit(77);
}
assert.ok(fs.existsSync(path.join(site, 'starwake.wasm')),
          `no browser build in ${site}: run scripts/web first`);

const {default: puppeteer} = await import('puppeteer-core');

// A phone held upright: 390 x 844 CSS pixels at twice the density, touch only.
const PHONE = {width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true,
               isLandscape: false};

let server, browser, page;
const pageErrors = [];

before(async () => {
  server = await serveFolder(site);
  const args = ['--headless=new', '--use-gl=swiftshader', '--enable-unsafe-swiftshader',
                '--ignore-gpu-blocklist', '--disable-gpu-sandbox', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--disable-quic', '--disable-features=Translate,MediaRouter'];
  // Chromium refuses to start as root with its sandbox; users' runs keep it.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  browser = await puppeteer.launch({executablePath: chromium, headless: true, args,
                                    protocolTimeout: LOAD_SECONDS * 1000});
  page = await browser.newPage();
  await page.setViewport(PHONE);
  page.on('pageerror', (e) => pageErrors.push(String(e)));
  page.on('console', (m) => {
    if (m.type() === 'error') pageErrors.push(m.text());
  });
});

after(async () => {
  await browser?.close();
  await server?.close();
});

async function summary() {
  return page.evaluate(() => window.starwake.summary());
}

async function waitForState(state) {
  await page.waitForFunction((s) => window.starwake?.started() && window.starwake.summary().state === s,
                             {timeout: LOAD_SECONDS * 1000, polling: 250}, state);
}

async function load() {
  // ?analytics: the game posts its analytics sessions back to this test's server.
  await page.goto(server.url + '?analytics', {waitUntil: 'load'});
  await waitForState('Home');
}

function launchCount(prefs) {
  const entry = prefs?.values?.VT_PLAYER_LAUNCH_COUNT;
  return entry ? entry.int : 0;
}

async function savedPreferences() {
  // Saved within a second of a change, then copied to IndexedDB.
  await page.waitForFunction(() => window.starwake.preferences() && window.starwake.persisted() > 0,
                             {timeout: 10000, polling: 200});
  return page.evaluate(() => window.starwake.preferences());
}

test('the page shows the home screen in a phone-sized portrait canvas', async () => {
  await load();
  const layout = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    const r = c.getBoundingClientRect();
    return {cssW: r.width, cssH: r.height, bufW: c.width, bufH: c.height,
            overlay: document.getElementById('overlay').className,
            scrollable: document.scrollingElement.scrollHeight > window.innerHeight};
  });
  assert.ok(layout.cssW >= PHONE.width - 2, `canvas ${layout.cssW} CSS pixels wide`);
  assert.ok(layout.cssH / layout.cssW > 2, 'the canvas is portrait');
  assert.equal(layout.bufW, Math.round(layout.cssW * PHONE.deviceScaleFactor),
               'the drawing buffer follows the device pixel ratio');
  assert.match(layout.overlay, /hidden/, 'the loading screen is gone');
  assert.equal(layout.scrollable, false);
});

test('a landscape window letterboxes the portrait canvas', async () => {
  await page.setViewport({...PHONE, width: PHONE.height, height: PHONE.width, isLandscape: true});
  const box = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return {left: r.left, right: window.innerWidth - r.right, width: r.width, height: r.height};
  });
  await page.setViewport(PHONE);
  // The game runs in animation frames: after two, it has taken the phone's size back, so the
  // next test's tap is not aimed at the portrait layout while the game still fits the landscape.
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  assert.ok(PHONE.width - box.height <= 1, `canvas ${box.height} of ${PHONE.width} pixels tall`);
  assert.ok(Math.abs(box.width / box.height - 1248 / 2688) < 0.01, 'portrait shape kept');
  assert.ok(Math.abs(box.left - box.right) <= 1, 'centred between two bars');
});

test('a tap on Play and a finger drag play the game', async () => {
  const play = await page.evaluate(() => window.starwake.buttonCentre('Play'));
  assert.ok(play, 'the Play button is on screen');
  await page.touchscreen.tap(play.x, play.y);
  await waitForState('Playing');
  // The game's sound output is open and playing after the tap. (Headless chromium does not hold
  // sound back before a gesture as a phone does, so only the state after it is checked.)
  await page.waitForFunction(() => window.starwake.audio() === 'running', {timeout: 5000});

  const start = await summary();
  // A finger down in the lower middle, dragged right and up for about three seconds.
  const x0 = PHONE.width * 0.5, y0 = PHONE.height * 0.7;
  await page.touchscreen.touchStart(x0, y0);
  for (let i = 1; i <= 30; ++i) {
    await page.touchscreen.touchMove(x0 + Math.min(i, 10) * 8, y0 - Math.min(i, 10) * 5);
    await new Promise((r) => setTimeout(r, 100));
  }
  await page.touchscreen.touchEnd();
  const end = await summary();
  assert.equal(end.state, 'Playing');
  assert.ok(end.distance > start.distance + 1,
            `the ship flew ${end.distance - start.distance} units while steered`);

  fs.mkdirSync(shots, {recursive: true});
  const png = await page.screenshot({type: 'png'});
  fs.writeFileSync(path.join(shots, 'playing.png'), png);
  const stats = frameStats(decodePng(png));
  assert.ok(stats.colours > 50, `only ${stats.colours} colours on screen`);
  assert.ok(stats.litShare > 0.005, `only ${(stats.litShare * 100).toFixed(2)}% of it lit`);
});

test('leaving the page saves, and posts the analytics session through the page\'s fetch',
     async () => {
  const before = await page.evaluate(() => window.starwake.persisted());
  await page.evaluate(() => window.dispatchEvent(new Event('pagehide')));
  await page.waitForFunction((n) => window.starwake.persisted() > n, {timeout: 10000}, before);

  for (let i = 0; i < 40 && server.posts.length === 0; ++i)
    await new Promise((r) => setTimeout(r, 250));
  assert.equal(server.posts.length, 1, 'one session posted');
  const [post] = server.posts;
  assert.equal(post.path, '/v6/analytics/session');
  assert.equal(post.type, 'application/json');
  const document = JSON.parse(post.body);
  // The device facts are the browser's own; the session counts the run started by the tap.
  assert.match(document.device_os_version, /Chrome\//);
  assert.equal(document.game_key, 'starwake');
  assert.equal(document.session.nb_start, 1);
});

// Taps a button once it shows and stands still (panels slide in).
async function tap(button) {
  let last = null;
  for (let i = 0; i < 100; ++i) {
    const at = await page.evaluate((name) => window.starwake.buttonCentre(name), button);
    if (at && last && at.x === last.x && at.y === last.y) {
      await page.touchscreen.tap(at.x, at.y);
      return;
    }
    last = at;
    await new Promise((r) => setTimeout(r, 150));
  }
  assert.fail(`the ${button} button did not show`);
}

// The preferences as IndexedDB holds them (what the next visit loads), or null.
async function keptPreferences() {
  return page.evaluate(() => new Promise((resolve) => {
    const open = indexedDB.open('/data');
    open.onerror = () => resolve(null);
    open.onsuccess = () => {
      const db = open.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) return resolve(null);
      const get = db.transaction('FILE_DATA').objectStore('FILE_DATA')
                      .get('/data/preferences.json');
      get.onerror = () => resolve(null);
      get.onsuccess = () => {
        const file = get.result;
        db.close();
        resolve(file ? JSON.parse(new TextDecoder().decode(file.contents)) : null);
      };
    };
  }));
}

async function waitUntilKept(check, what) {
  for (let i = 0; i < 60; ++i) {
    const prefs = await keptPreferences();
    if (prefs && check(prefs)) return prefs;
    await new Promise((r) => setTimeout(r, 250));
  }
  assert.fail(`IndexedDB never held ${what}`);
}

function vibration(prefs) {
  const key = Object.keys(prefs.values).find((k) => k.startsWith('VIBRATION'));
  return key ? prefs.values[key].int : undefined;
}

async function flipVibration() {
  await tap('Settings');
  await tap('Vibration');
  await tap('Close');
}

test('preferences survive a reload: a settings switch and the launch count', async () => {
  await page.reload({waitUntil: 'load'});
  await waitForState('Home');
  const kept = await waitUntilKept((p) => launchCount(p) >= 2, 'both launches');
  const launches = launchCount(kept);

  await flipVibration();  // on by default
  await waitUntilKept((p) => vibration(p) === 0, 'the vibration switched off');
  await page.reload({waitUntil: 'load'});
  await waitForState('Home');
  await waitUntilKept((p) => launchCount(p) === launches + 1, 'the next launch');
  assert.equal(vibration(await savedPreferences()), 0, 'the switch came back off');
  // The game itself read the switch back: flipping it again turns it on.
  await flipVibration();
  await waitUntilKept((p) => vibration(p) === 1, 'the vibration switched on again');

  const installId = await page.evaluate(
      () => Module.FS.readFile('/data/install-id', {encoding: 'utf8'}).trim());
  assert.match(installId, /^[0-9a-f-]{36}$/, 'the installation kept its identifier');
});

test('the page reported no errors', () => {
  assert.deepEqual(pageErrors, []);
});

test('without WebGL the page says so instead of starting', async () => {
  const args = ['--headless=new', '--disable-3d-apis', '--no-first-run',
                '--disable-background-networking', '--disable-component-update'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const plain = await puppeteer.launch({executablePath: chromium, headless: true, args});
  try {
    const tab = await plain.newPage();
    const requested = [];
    tab.on('request', (r) => requested.push(r.url()));
    await tab.goto(server.url, {waitUntil: 'load'});
    const text = await tab.$eval('#message', (m) => m.textContent);
    assert.match(text, /needs WebGL/);
    assert.ok(!requested.some((u) => u.endsWith('.wasm') || u.endsWith('.data')),
              'the game is not downloaded');
  } finally {
    await plain.close();
  }
});
