// A static file server for the browser build on 127.0.0.1: the page, its script, module and
// data packages, with the types browsers want and nothing cached.
//
//   node tools/web/serve.cjs DIR [PORT]     (PORT 0 or none: a free one)
"use strict";

const http = require("http");
const fs = require("fs");
const path = require("path");

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".png": "image/png",
  ".json": "application/json",
};

// Serves DIR; resolves with the server once it listens. Only files inside DIR are served.
function serve(dir, port = 0) {
  const root = fs.realpathSync(dir);
  const server = http.createServer((req, res) => {
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, "http://127.0.0.1").pathname);
    } catch (e) {
      res.writeHead(400).end();
      return;
    }
    if (name === "/") {
      name = "/moonfold.html";
    }
    const file = path.resolve(root, "." + path.posix.normalize(name));
    if (file !== root && !file.startsWith(root + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    fs.stat(file, (err, st) => {
      if (err || !st.isFile()) {
        res.writeHead(404).end();
        return;
      }
      res.writeHead(200, {
        "Content-Type": TYPES[path.extname(file)] || "application/octet-stream",
        "Content-Length": st.size,
        "Cache-Control": "no-store",
      });
      if (req.method === "HEAD") {
        res.end();
        return;
      }
      fs.createReadStream(file).pipe(res);
    });
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, "127.0.0.1", () => resolve(server));
  });
}

module.exports = { serve };

if (require.main === module) {
  const dir = process.argv[2];
  if (!dir) {
    console.error("usage: node serve.cjs DIR [PORT]");
    process.exit(2);
  }
  serve(dir, Number(process.argv[3] || 0)).then((server) => {
    console.log(`Moonfold: http://127.0.0.1:${server.address().port}/moonfold.html`);
  });
}
