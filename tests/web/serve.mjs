// A static file server on 127.0.0.1 and a free port, for the browser test only.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';

const TYPES = {'.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
               '.wasm': 'application/wasm', '.data': 'application/octet-stream',
               '.png': 'image/png'};

const MAX_POST_BYTES = 1 << 20;

/** Serves `folder`; resolves to {url, posts, close()}. Paths outside the folder get 404. A POST
 *  (what the game's analytics sends) is kept in `posts` as {path, type, body} and answered
 *  with an empty JSON object. */
export function serveFolder(folder) {
  const root = path.resolve(folder);
  const posts = [];
  const server = http.createServer((req, res) => {
    if (req.method === 'POST') {
      const chunks = [];
      let size = 0;
      req.on('data', (c) => {
        size += c.length;
        if (size <= MAX_POST_BYTES) chunks.push(c);
      });
      req.on('end', () => {
        posts.push({path: req.url, type: req.headers['content-type'],
                    body: Buffer.concat(chunks).toString('utf8')});
        res.writeHead(200, {'Content-Type': 'application/json'}).end('{}');
      });
      return;
    }
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = path.resolve(root, '.' + (name.endsWith('/') ? name + 'index.html' : name));
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, {'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
                        'Cache-Control': 'no-store'});
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({url: `http://127.0.0.1:${server.address().port}/`, posts,
               close: () => new Promise((done) => server.close(done))});
    });
  });
}
