#!/usr/bin/env node
// Stands in for the engine in the server tests: says what reached it.
'use strict';
const readline = require('readline');
const input = readline.createInterface({ input: process.stdin });
input.on('line', (line) => {
  process.stdout.write(`GOT ${line}\n`);
  if (line === 'END') process.exit(0);
});
input.on('close', () => process.exit(0));
