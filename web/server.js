#!/usr/bin/env node
// Starts the board: node web/server.js [--host A] [--port N] [--engine PATH] [--max-engines N] [--hash-mb N] [--threads N]
'use strict';

const fs = require('fs');
const path = require('path');
const { createBoardServer, machineDefaults } = require('./lib/board_server');

const USAGE = `usage: node web/server.js [options]
  --host ADDRESS      address to bind (default 127.0.0.1); pages are served
                      under this name, 127.0.0.1 and localhost only
  --port N            port (default 8080; 0 picks a free one)
  --engine PATH       engine binary (default build/vostrel in the repository)
  --max-engines N     engine processes at most, one per open page (default 4)
  --hash-mb N         MiB of hash table for all engines together, shared evenly
                      among the most engines (default: a quarter of the
                      memory, at most 1024)
  --threads N         search threads for all engines together, shared the same
                      way, at least one each (default: the machine's cores)`;

// Every option takes a value.
const SETTERS = new Map([
  ['--host', (options, value) => { options.host = value; }],
  ['--port', (options, value) => { options.port = Number(value); }],
  ['--engine', (options, value) => { options.enginePath = path.resolve(value); }],
  ['--max-engines', (options, value) => { options.maxEngines = Number(value); }],
  ['--hash-mb', (options, value) => { options.hashMb = Number(value); }],
  ['--threads', (options, value) => { options.threads = Number(value); }],
]);

function parseArguments(argv) {
  const options = {
    host: '127.0.0.1',
    port: 8080,
    enginePath: path.join(__dirname, '..', 'build', 'vostrel'),
    maxEngines: 4,
    ...machineDefaults(),
  };
  for (let i = 0; i < argv.length; ++i) {
    const flag = argv[i];
    if (flag === '--help' || flag === '-h') {
      console.log(USAGE);
      process.exit(0);
    }
    const set = SETTERS.get(flag);
    if (set === undefined) throw new Error(`unknown option ${flag}`);
    const value = argv[++i];
    if (value === undefined) throw new Error(`${flag} needs a value`);
    set(options, value);
  }
  if (!Number.isInteger(options.port) || options.port < 0 || options.port > 65535)
    throw new Error('--port needs a number 0..65535');
  for (const [flag, key] of [['--max-engines', 'maxEngines'], ['--hash-mb', 'hashMb'], ['--threads', 'threads']]) {
    if (!Number.isInteger(options[key]) || options[key] < 1) throw new Error(`${flag} needs a number of at least 1`);
  }
  return options;
}

async function main() {
  let options;
  try {
    options = parseArguments(process.argv.slice(2));
  } catch (err) {
    console.error(`${err.message}\n${USAGE}`);
    process.exit(2);
  }
  try {
    fs.accessSync(options.enginePath, fs.constants.X_OK);
  } catch {
    console.error(`no engine at ${options.enginePath}: build it first or give --engine PATH`);
    process.exit(1);
  }
  const server = createBoardServer(options);
  const url = await server.listen();
  console.log(`Vostrel board: open ${url} in a browser (Ctrl-C stops)`);
  console.log(`engine ${options.enginePath}, its logs in ${path.join(server.engineDir, 'log')}`);
  console.log(`${options.hashMb} MiB of hash and ${options.threads} threads for up to ${options.maxEngines} engines`);
  const stop = () => server.close().then(() => process.exit(0));
  process.on('SIGINT', stop);
  process.on('SIGTERM', stop);
}

main().catch((err) => {
  console.error(err.message);
  process.exit(1);
});
