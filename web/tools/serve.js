// Serves the browser build's folder on 127.0.0.1 (compressed when the browser accepts it):
//   node serve.js WEB_DIR PORT
// Prints the page's address as the line http://127.0.0.1:PORT/ once it listens.
'use strict';

const { serveFolder } = require('./browser');

const [folder, port] = [process.argv[2], Number(process.argv[3] || 8000)];
serveFolder(folder, true, port).then(({ url }) => console.log(url)).catch((e) => {
  console.error(`Could not serve ${folder} on port ${port}: ${e.message}`);
  process.exit(1);
});
